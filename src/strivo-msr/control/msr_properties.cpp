// The property table and its put rules, and the defaults that Open sets.
#include "control/msr_control_impl.h"

#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/opos_constants.h"

namespace opos {

namespace {

using Impl = MsrControl::Impl;

constexpr std::int32_t kAllTracks = MSR_TR_1 | MSR_TR_2 | MSR_TR_3 | MSR_TR_4;

// A put runs these steps in order: the device must be open (101), the value
// must pass the property's capability and range check (106), the claim must
// be held where the property needs it (103), then the value is handed on.
struct Property {
    std::int32_t dispid;
    com::VarType type;
    Variant (*get)(const Impl&);
    std::int32_t (*check)(const Impl&, std::int32_t);  // null: any value
    bool needsClaim;
    std::int32_t (*apply)(Impl&, std::int32_t);  // null: read-only
};

Variant Bool(bool v) { return Variant::FromBool(v); }
Variant I4(std::int32_t v) { return Variant::FromI4(v); }
Variant Str(const std::string& v) { return Variant::FromNarrow(v); }
Variant Ole(const OleString& v) { return Variant::FromBstr(v); }

// CardPropertyList: the names of the card's properties, separated by commas.
std::string NamesOf(const std::vector<codec::CardProperty>& properties)
{
    std::string names;
    for (const codec::CardProperty& prop : properties) {
        names += (names.empty() ? "" : ",") + prop.name;
    }
    return names;
}

std::int32_t RangeCheck(std::int32_t v, std::int32_t lo, std::int32_t hi)
{
    return v >= lo && v <= hi ? OPOS_SUCCESS : OPOS_E_ILLEGAL;
}

constexpr auto B = com::VarType::Bool;
constexpr auto N = com::VarType::I4;
constexpr auto S = com::VarType::Bstr;

constexpr Property kProperties[] = {
    {msrdisp::AutoDisable, B, [](const Impl& c) { return Bool(c.p.autoDisable); }, nullptr, false,
     [](Impl& c, std::int32_t v) {
         c.p.autoDisable = v != 0;
         return OPOS_SUCCESS;
     }},
    {msrdisp::BinaryConversion, N, [](const Impl& c) { return I4(c.p.binaryConversion); },
     [](const Impl&, std::int32_t v) { return RangeCheck(v, OPOS_BC_NONE, OPOS_BC_DECIMAL); }, false,
     [](Impl& c, std::int32_t v) {
         c.p.binaryConversion = v;
         return OPOS_SUCCESS;
     }},
    {msrdisp::CapPowerReporting, N, [](const Impl& c) { return I4(c.p.service.capPowerReporting); }, nullptr, false,
     nullptr},
    {msrdisp::CheckHealthText, S, [](const Impl& c) { return Str(c.p.checkHealthText); }, nullptr, false, nullptr},
    {msrdisp::Claimed, B, [](const Impl& c) { return Bool(c.p.claimed); }, nullptr, false, nullptr},
    {msrdisp::DataCount, N, [](const Impl& c) { return I4(c.dataCount); }, nullptr, false, nullptr},
    {msrdisp::DataEventEnabled, B, [](const Impl& c) { return Bool(c.p.dataEventEnabled); }, nullptr, false,
     [](Impl& c, std::int32_t v) {
         c.p.dataEventEnabled = v != 0;
         if (c.p.dataEventEnabled) {
             c.ScheduleDelivery();  // the next queued event goes out
         }
         return OPOS_SUCCESS;
     }},
    {msrdisp::DeviceEnabled, B, [](const Impl& c) { return Bool(c.p.deviceEnabled); }, nullptr, true,
     [](Impl& c, std::int32_t v) {
         if ((v != 0) == c.p.deviceEnabled) {
             return OPOS_SUCCESS;
         }
         if (v == 0) {
             c.Disable();
             return OPOS_SUCCESS;
         }
         return c.Enable();
     }},
    {msrdisp::FreezeEvents, B, [](const Impl& c) { return Bool(c.p.freezeEvents); }, nullptr, false,
     [](Impl& c, std::int32_t v) {
         c.p.freezeEvents = v != 0;
         if (!c.p.freezeEvents) {
             c.ScheduleDelivery();
         }
         return OPOS_SUCCESS;
     }},
    {msrdisp::PowerNotify, N, [](const Impl& c) { return I4(c.p.powerNotify); },
     [](const Impl& c, std::int32_t v) {
         // Only while disabled, and enabling needs the capability.
         if (c.p.deviceEnabled || v < OPOS_PN_DISABLED || v > OPOS_PN_ENABLED) {
             return OPOS_E_ILLEGAL;
         }
         if (v == OPOS_PN_ENABLED && c.p.service.capPowerReporting == OPOS_PR_NONE) {
             return OPOS_E_ILLEGAL;
         }
         return OPOS_SUCCESS;
     },
     false,
     [](Impl& c, std::int32_t v) {
         c.p.powerNotify = v;
         return OPOS_SUCCESS;
     }},
    {msrdisp::PowerState, N, [](const Impl& c) { return I4(c.p.powerState); }, nullptr, false, nullptr},
    {msrdisp::ResultCode, N, [](const Impl& c) { return I4(c.p.resultCode); }, nullptr, false, nullptr},
    {msrdisp::ResultCodeExtended, N, [](const Impl& c) { return I4(c.p.resultCodeExtended); }, nullptr, false, nullptr},
    {msrdisp::State, N, [](const Impl& c) { return I4(c.p.state); }, nullptr, false, nullptr},
    {msrdisp::DeviceControlDescription, S, [](const Impl&) { return Str(MsrControl::kDescription); }, nullptr, false,
     nullptr},
    {msrdisp::DeviceControlVersion, N, [](const Impl&) { return I4(MsrControl::kVersion); }, nullptr, false, nullptr},
    {msrdisp::DeviceServiceDescription, S, [](const Impl& c) { return Str(c.p.service.serviceDescription); }, nullptr,
     false, nullptr},
    {msrdisp::DeviceServiceVersion, N, [](const Impl& c) { return I4(c.p.service.serviceVersion); }, nullptr, false,
     nullptr},
    {msrdisp::PhysicalDeviceDescription, S, [](const Impl& c) { return Str(c.p.service.physicalDeviceDescription); },
     nullptr, false, nullptr},
    {msrdisp::PhysicalDeviceName, S, [](const Impl& c) { return Str(c.p.service.physicalDeviceName); }, nullptr, false,
     nullptr},
    {msrdisp::AccountNumber, S, [](const Impl& c) { return Str(c.p.parsed.accountNumber); }, nullptr, false, nullptr},
    {msrdisp::CapISO, B, [](const Impl& c) { return Bool(c.p.service.capISO); }, nullptr, false, nullptr},
    {msrdisp::CapJISOne, B, [](const Impl& c) { return Bool(c.p.service.capJISOne); }, nullptr, false, nullptr},
    {msrdisp::CapJISTwo, B, [](const Impl& c) { return Bool(c.p.service.capJISTwo); }, nullptr, false, nullptr},
    {msrdisp::DecodeData, B, [](const Impl& c) { return Bool(c.p.decodeData); }, nullptr, false,
     [](Impl& c, std::int32_t v) {
         // Undecoded data cannot be parsed.
         c.p.decodeData = v != 0;
         if (!c.p.decodeData) {
             c.p.parseDecodeData = false;
         }
         return OPOS_SUCCESS;
     }},
    {msrdisp::ErrorReportingType, N, [](const Impl& c) { return I4(c.p.errorReportingType); },
     [](const Impl&, std::int32_t v) { return RangeCheck(v, MSR_ERT_CARD, MSR_ERT_TRACK); }, false,
     [](Impl& c, std::int32_t v) {
         c.p.errorReportingType = v;
         return OPOS_SUCCESS;
     }},
    {msrdisp::ExpirationDate, S, [](const Impl& c) { return Str(c.p.parsed.expirationDate); }, nullptr, false, nullptr},
    {msrdisp::FirstName, S, [](const Impl& c) { return Str(c.p.parsed.firstName); }, nullptr, false, nullptr},
    {msrdisp::MiddleInitial, S, [](const Impl& c) { return Str(c.p.parsed.middleInitial); }, nullptr, false, nullptr},
    {msrdisp::ParseDecodeData, B, [](const Impl& c) { return Bool(c.p.parseDecodeData); }, nullptr, false,
     [](Impl& c, std::int32_t v) {
         // Parsing works on decoded data, so it turns decoding on.
         c.p.parseDecodeData = v != 0;
         if (c.p.parseDecodeData) {
             c.p.decodeData = true;
         }
         return OPOS_SUCCESS;
     }},
    {msrdisp::ServiceCode, S, [](const Impl& c) { return Str(c.p.parsed.serviceCode); }, nullptr, false, nullptr},
    {msrdisp::Suffix, S, [](const Impl& c) { return Str(c.p.parsed.suffix); }, nullptr, false, nullptr},
    {msrdisp::Surname, S, [](const Impl& c) { return Str(c.p.parsed.surname); }, nullptr, false, nullptr},
    {msrdisp::Title, S, [](const Impl& c) { return Str(c.p.parsed.title); }, nullptr, false, nullptr},
    {msrdisp::Track1Data, S, [](const Impl& c) { return Ole(c.p.trackData[0]); }, nullptr, false, nullptr},
    {msrdisp::Track1DiscretionaryData, S, [](const Impl& c) { return Ole(c.p.track1Discretionary); }, nullptr, false,
     nullptr},
    {msrdisp::Track2Data, S, [](const Impl& c) { return Ole(c.p.trackData[1]); }, nullptr, false, nullptr},
    {msrdisp::Track2DiscretionaryData, S, [](const Impl& c) { return Ole(c.p.track2Discretionary); }, nullptr, false,
     nullptr},
    {msrdisp::Track3Data, S, [](const Impl& c) { return Ole(c.p.trackData[2]); }, nullptr, false, nullptr},
    {msrdisp::TracksToRead, N, [](const Impl& c) { return I4(c.p.tracksToRead); },
     [](const Impl&, std::int32_t v) { return v != 0 && (v & ~kAllTracks) == 0 ? OPOS_SUCCESS : OPOS_E_ILLEGAL; },
     false,
     [](Impl& c, std::int32_t v) {
         c.p.tracksToRead = v;
         return OPOS_SUCCESS;
     }},
    {msrdisp::CapStatisticsReporting, B, [](const Impl& c) { return Bool(c.open); }, nullptr, false, nullptr},
    {msrdisp::CapUpdateStatistics, B, [](const Impl& c) { return Bool(c.open); }, nullptr, false, nullptr},
    {msrdisp::CapTransmitSentinels, B, [](const Impl& c) { return Bool(c.p.service.capTransmitSentinels); }, nullptr,
     false, nullptr},
    {msrdisp::Track4Data, S, [](const Impl& c) { return Ole(c.p.trackData[3]); }, nullptr, false, nullptr},
    {msrdisp::TransmitSentinels, B, [](const Impl& c) { return Bool(c.p.transmitSentinels); },
     [](const Impl& c, std::int32_t v) {
         return v != 0 && !c.p.service.capTransmitSentinels ? OPOS_E_ILLEGAL : OPOS_SUCCESS;
     },
     false,
     [](Impl& c, std::int32_t v) {
         c.p.transmitSentinels = v != 0;
         return OPOS_SUCCESS;
     }},
    {msrdisp::CardPropertyList, S, [](const Impl& c) { return Str(NamesOf(c.p.cardProperties)); }, nullptr, false,
     nullptr},
    {msrdisp::CardType, S, [](const Impl& c) { return Str(c.p.cardType); }, nullptr, false, nullptr},
    {msrdisp::CardTypeList, S, [](const Impl& c) { return Str(c.p.cardTypeList); }, nullptr, false, nullptr},
};

// The table against the member list (STRIVO_MSR_MEMBERS): each listed
// property has exactly one row, of the list's type, with a put rule exactly
// when the list calls it read-write; and there are no more rows than listed
// properties, so no row stands for a member the list does not have.
constexpr bool HasOneRule(std::int32_t dispid, com::VarType type, bool writable)
{
    int rows = 0;
    for (const Property& prop : kProperties) {
        if (prop.dispid == dispid) {
            ++rows;
            if (prop.type != type || (prop.apply != nullptr) != writable) {
                return false;
            }
        }
    }
    return rows == 1;
}

constexpr auto kListedBool = B;
constexpr auto kListedI4 = N;
constexpr auto kListedString = S;
constexpr bool kListedReadOnly = false;
constexpr bool kListedReadWrite = true;
#define RULE_OF_LISTED_PROPERTY(name, dispid, type, access)                  \
    static_assert(HasOneRule(msrdisp::name, kListed##type, kListed##access), \
                  "the property table needs one row for " #name ", of the type and access that the list gives");
STRIVO_MSR_MEMBERS(RULE_OF_LISTED_PROPERTY, STRIVO_MSR_SKIP, STRIVO_MSR_SKIP)
#undef RULE_OF_LISTED_PROPERTY
#define COUNT_LISTED_PROPERTY(...) +1
static_assert(std::size(kProperties) == 0 STRIVO_MSR_MEMBERS(COUNT_LISTED_PROPERTY, STRIVO_MSR_SKIP, STRIVO_MSR_SKIP),
              "the property table has a row for a DISPID that the list has no property for");
#undef COUNT_LISTED_PROPERTY

const Property* FindProperty(std::int32_t dispid)
{
    for (const Property& prop : kProperties) {
        if (prop.dispid == dispid) {
            return &prop;
        }
    }
    return nullptr;
}

}  // namespace

com::HResult GetProperty(const Impl& c, std::int32_t dispid, std::span<const Variant> args, Variant* result)
{
    const Property* prop = FindProperty(dispid);
    if (!prop) {
        return com::DISP_E_MEMBERNOTFOUND;
    }
    if (!args.empty()) {
        return com::DISP_E_BADPARAMCOUNT;
    }
    if (result) {
        *result = prop->get(c);
    }
    return com::S_OK;
}

com::HResult PutProperty(Impl& c, std::int32_t dispid, std::span<const Variant> args, Variant* result)
{
    const Property* prop = FindProperty(dispid);
    if (!prop || !prop->apply) {
        return com::DISP_E_MEMBERNOTFOUND;
    }
    if (args.size() != 1) {
        return com::DISP_E_BADPARAMCOUNT;
    }
    if (!IsNumber(args[0])) {
        return com::DISP_E_TYPEMISMATCH;
    }
    const std::int32_t v = ToI4(args[0]);
    std::int32_t rc = OPOS_SUCCESS;
    if (!c.open) {
        rc = OPOS_E_CLOSED;
    } else if (prop->check && (rc = prop->check(c, v)) != OPOS_SUCCESS) {
        // refused by the capability or range check
    } else if (prop->needsClaim && !c.p.claimed) {
        rc = OPOS_E_NOTCLAIMED;
    } else {
        rc = prop->apply(c, v);
    }
    c.p.resultCode = rc;
    c.p.resultCodeExtended = 0;
    if (result) {
        *result = Variant();
    }
    return com::S_OK;
}

void MsrControl::Impl::ResetForOpen()
{
    Props fresh;
    fresh.resultCode = p.resultCode;
    fresh.resultCodeExtended = p.resultCodeExtended;
    p = std::move(fresh);
    p.state = OPOS_S_IDLE;
    p.service = service->Info();
    p.powerNotify = OPOS_PN_DISABLED;
    p.powerState = OPOS_PS_UNKNOWN;
    p.decodeData = true;
    p.parseDecodeData = true;
    p.transmitSentinels = false;
    p.tracksToRead = MSR_TR_1 | MSR_TR_2 | MSR_TR_3;
    p.errorReportingType = MSR_ERT_CARD;
    p.binaryConversion = OPOS_BC_NONE;
    p.cardTypeList = codec::kCardTypeList;
    DiscardInput();
    others.clear();
    deliveryPosted = false;
}

}  // namespace opos
