// The DISPIDs of the OPOS MSR control's dispatch interface: properties,
// methods and events, each named exactly as the OPOS member it reaches.
//
// STRIVO_MSR_MEMBERS is the one list of these members. The constants below,
// the console wrapper's property accessors, the test stand-in's member names
// and the check of the control object's property table are all expanded
// from it, so a member is added here once and its number lives here only.
//
// STRIVO_MSR_MEMBERS(PROPERTY, METHOD, EVENT) expands, in the order below,
// one of the three macros it is given for each member:
//
//   PROPERTY(Name, dispid, Type, Access)
//       Type is Bool (an OLE boolean), I4 (a 32-bit number) or String (a
//       BSTR); Access is ReadOnly or ReadWrite (the property takes a put).
//   METHOD(Name, dispid)
//       Every method returns its OPOS result code as an I4.
//   EVENT(Name, dispid)
//       The control calls the container's event sink with this DISPID.
//
// Name is the OPOS member's name and the name of its constant in msrdisp.
// The Type and Access words are meant to be pasted onto a name of the
// caller's own (Get##Type, Put_##Access): an operand of ## is taken as
// written, so a macro of the same name elsewhere (X11 has Bool) cannot
// change them. STRIVO_MSR_SKIP takes the place of a kind that is not wanted:
//
//   #define NAME_OF(name, ...) #name,
//   const char* const names[] = {STRIVO_MSR_MEMBERS(NAME_OF, NAME_OF, STRIVO_MSR_SKIP)};
#pragma once

#include <cstdint>

// clang-format off
#define STRIVO_MSR_MEMBERS(PROPERTY, METHOD, EVENT)                    \
    /* Properties. */                                                  \
    PROPERTY(AutoDisable,               10, Bool,   ReadWrite)         \
    PROPERTY(BinaryConversion,          11, I4,     ReadWrite)         \
    PROPERTY(CapPowerReporting,         12, I4,     ReadOnly)          \
    PROPERTY(CheckHealthText,           13, String, ReadOnly)          \
    PROPERTY(Claimed,                   14, Bool,   ReadOnly)          \
    PROPERTY(DataCount,                 15, I4,     ReadOnly)          \
    PROPERTY(DataEventEnabled,          16, Bool,   ReadWrite)         \
    PROPERTY(DeviceEnabled,             17, Bool,   ReadWrite)         \
    PROPERTY(FreezeEvents,              18, Bool,   ReadWrite)         \
    PROPERTY(PowerNotify,               20, I4,     ReadWrite)         \
    PROPERTY(PowerState,                21, I4,     ReadOnly)          \
    PROPERTY(ResultCode,                22, I4,     ReadOnly)          \
    /* The console does not read ResultCodeExtended: it takes the   */ \
    /* extended code from ErrorEvent's argument.                    */ \
    PROPERTY(ResultCodeExtended,        23, I4,     ReadOnly)          \
    PROPERTY(State,                     24, I4,     ReadOnly)          \
    PROPERTY(DeviceControlDescription,  25, String, ReadOnly)          \
    PROPERTY(DeviceControlVersion,      26, I4,     ReadOnly)          \
    PROPERTY(DeviceServiceDescription,  27, String, ReadOnly)          \
    PROPERTY(DeviceServiceVersion,      28, I4,     ReadOnly)          \
    PROPERTY(PhysicalDeviceDescription, 29, String, ReadOnly)          \
    PROPERTY(PhysicalDeviceName,        30, String, ReadOnly)          \
    PROPERTY(AccountNumber,             50, String, ReadOnly)          \
    PROPERTY(CapISO,                    51, Bool,   ReadOnly)          \
    PROPERTY(CapJISOne,                 52, Bool,   ReadOnly)          \
    PROPERTY(CapJISTwo,                 53, Bool,   ReadOnly)          \
    PROPERTY(DecodeData,                54, Bool,   ReadWrite)         \
    PROPERTY(ErrorReportingType,        55, I4,     ReadWrite)         \
    PROPERTY(ExpirationDate,            56, String, ReadOnly)          \
    PROPERTY(FirstName,                 57, String, ReadOnly)          \
    PROPERTY(MiddleInitial,             58, String, ReadOnly)          \
    PROPERTY(ParseDecodeData,           59, Bool,   ReadWrite)         \
    PROPERTY(ServiceCode,               61, String, ReadOnly)          \
    PROPERTY(Suffix,                    62, String, ReadOnly)          \
    PROPERTY(Surname,                   63, String, ReadOnly)          \
    PROPERTY(Title,                     64, String, ReadOnly)          \
    PROPERTY(Track1Data,                65, String, ReadOnly)          \
    PROPERTY(Track1DiscretionaryData,   66, String, ReadOnly)          \
    PROPERTY(Track2Data,                67, String, ReadOnly)          \
    PROPERTY(Track2DiscretionaryData,   68, String, ReadOnly)          \
    PROPERTY(Track3Data,                69, String, ReadOnly)          \
    PROPERTY(TracksToRead,              70, I4,     ReadWrite)         \
    PROPERTY(CapTransmitSentinels,      71, Bool,   ReadOnly)          \
    PROPERTY(Track4Data,                72, String, ReadOnly)          \
    PROPERTY(TransmitSentinels,         73, Bool,   ReadWrite)         \
    /* The card types: the card's properties are read by name with  */ \
    /* RetrieveCardProperty.                                        */ \
    PROPERTY(CardPropertyList,          74, String, ReadOnly)          \
    PROPERTY(CardType,                  75, String, ReadOnly)          \
    PROPERTY(CardTypeList,              76, String, ReadOnly)          \
    /* The device statistics (see the methods below).               */ \
    PROPERTY(CapStatisticsReporting,    78, Bool,   ReadOnly)          \
    PROPERTY(CapUpdateStatistics,       79, Bool,   ReadOnly)          \
    /* Methods. */                                                     \
    METHOD(CheckHealth,                 31)                            \
    METHOD(ClaimDevice,                 32)                            \
    METHOD(ClearInput,                  33)                            \
    /* DirectIO(Command I4, pData by-reference I4, pString          */ \
    /* by-reference BSTR). The console never calls it; it is here   */ \
    /* for the control object.                                      */ \
    METHOD(DirectIO,                    34)                            \
    METHOD(Close,                       35)                            \
    METHOD(Open,                        37)                            \
    METHOD(ReleaseDevice,               38)                            \
    /* RetrieveCardProperty(Name BSTR, pValue by-reference BSTR):   */ \
    /* the value of one of CardPropertyList's names.                */ \
    METHOD(RetrieveCardProperty,        77)                            \
    /* ResetStatistics(StatisticsBuffer BSTR): the named statistics */ \
    /* to 0; RetrieveStatistics(pStatisticsBuffer by-reference      */ \
    /* BSTR): the names in, the XML document out;                   */ \
    /* UpdateStatistics(StatisticsBuffer BSTR): "Name=value,...".   */ \
    METHOD(ResetStatistics,             80)                            \
    METHOD(RetrieveStatistics,          81)                            \
    METHOD(UpdateStatistics,            82)                            \
    /* Events. */                                                      \
    EVENT(DataEvent,                    1)                             \
    EVENT(DirectIOEvent,                2)                             \
    EVENT(ErrorEvent,                   3)                             \
    EVENT(StatusUpdateEvent,            5)
// clang-format on

// Expands to nothing: the argument of STRIVO_MSR_MEMBERS for a kind of
// member that the caller passes over.
#define STRIVO_MSR_SKIP(...)

namespace msrdisp {

// One constant per member, named as the member: msrdisp::AutoDisable is 10.
#define STRIVO_MSR_DISPID_OF_PROPERTY(name, dispid, type, access) inline constexpr std::int32_t name = dispid;
#define STRIVO_MSR_DISPID_OF(name, dispid) inline constexpr std::int32_t name = dispid;
STRIVO_MSR_MEMBERS(STRIVO_MSR_DISPID_OF_PROPERTY, STRIVO_MSR_DISPID_OF, STRIVO_MSR_DISPID_OF)
#undef STRIVO_MSR_DISPID_OF_PROPERTY
#undef STRIVO_MSR_DISPID_OF

}  // namespace msrdisp
