// The MSR control's members as containers know them, written out once:
// each member's name and DISPID as literal numbers, its kind, and for a
// property its type and whether it takes a put. These numbers are what
// existing containers are built against, so they are not taken from the
// member list (STRIVO_MSR_MEMBERS) but checked against it
// (member_contract_test.cpp); the wrapper's tests take their expected
// DISPIDs and types from here.
#pragma once

#include <cstdint>
#include <string_view>

namespace msrcontract {

enum Kind { Property, Method, Event };
enum Type { NoType, Bool, I4, String };  // NoType: a method or an event
enum Access { NoAccess, ReadOnly, ReadWrite };

struct Member {
    const char* name;
    std::int32_t dispid;
    Kind kind;
    Type type = NoType;
    Access access = NoAccess;
};

inline constexpr Member kMembers[] = {
    {"AutoDisable", 10, Property, Bool, ReadWrite},
    {"BinaryConversion", 11, Property, I4, ReadWrite},
    {"CapPowerReporting", 12, Property, I4, ReadOnly},
    {"CheckHealthText", 13, Property, String, ReadOnly},
    {"Claimed", 14, Property, Bool, ReadOnly},
    {"DataCount", 15, Property, I4, ReadOnly},
    {"DataEventEnabled", 16, Property, Bool, ReadWrite},
    {"DeviceEnabled", 17, Property, Bool, ReadWrite},
    {"FreezeEvents", 18, Property, Bool, ReadWrite},
    {"PowerNotify", 20, Property, I4, ReadWrite},
    {"PowerState", 21, Property, I4, ReadOnly},
    {"ResultCode", 22, Property, I4, ReadOnly},
    {"ResultCodeExtended", 23, Property, I4, ReadOnly},
    {"State", 24, Property, I4, ReadOnly},
    {"DeviceControlDescription", 25, Property, String, ReadOnly},
    {"DeviceControlVersion", 26, Property, I4, ReadOnly},
    {"DeviceServiceDescription", 27, Property, String, ReadOnly},
    {"DeviceServiceVersion", 28, Property, I4, ReadOnly},
    {"PhysicalDeviceDescription", 29, Property, String, ReadOnly},
    {"PhysicalDeviceName", 30, Property, String, ReadOnly},
    {"AccountNumber", 50, Property, String, ReadOnly},
    {"CapISO", 51, Property, Bool, ReadOnly},
    {"CapJISOne", 52, Property, Bool, ReadOnly},
    {"CapJISTwo", 53, Property, Bool, ReadOnly},
    {"DecodeData", 54, Property, Bool, ReadWrite},
    {"ErrorReportingType", 55, Property, I4, ReadWrite},
    {"ExpirationDate", 56, Property, String, ReadOnly},
    {"FirstName", 57, Property, String, ReadOnly},
    {"MiddleInitial", 58, Property, String, ReadOnly},
    {"ParseDecodeData", 59, Property, Bool, ReadWrite},
    {"ServiceCode", 61, Property, String, ReadOnly},
    {"Suffix", 62, Property, String, ReadOnly},
    {"Surname", 63, Property, String, ReadOnly},
    {"Title", 64, Property, String, ReadOnly},
    {"Track1Data", 65, Property, String, ReadOnly},
    {"Track1DiscretionaryData", 66, Property, String, ReadOnly},
    {"Track2Data", 67, Property, String, ReadOnly},
    {"Track2DiscretionaryData", 68, Property, String, ReadOnly},
    {"Track3Data", 69, Property, String, ReadOnly},
    {"TracksToRead", 70, Property, I4, ReadWrite},
    {"CapTransmitSentinels", 71, Property, Bool, ReadOnly},
    {"Track4Data", 72, Property, String, ReadOnly},
    {"TransmitSentinels", 73, Property, Bool, ReadWrite},
    {"CardPropertyList", 74, Property, String, ReadOnly},
    {"CardType", 75, Property, String, ReadOnly},
    {"CardTypeList", 76, Property, String, ReadOnly},
    {"CapStatisticsReporting", 78, Property, Bool, ReadOnly},
    {"CapUpdateStatistics", 79, Property, Bool, ReadOnly},
    {"CheckHealth", 31, Method},
    {"ClaimDevice", 32, Method},
    {"ClearInput", 33, Method},
    {"DirectIO", 34, Method},
    {"Close", 35, Method},
    {"Open", 37, Method},
    {"ReleaseDevice", 38, Method},
    {"RetrieveCardProperty", 77, Method},
    {"ResetStatistics", 80, Method},
    {"RetrieveStatistics", 81, Method},
    {"UpdateStatistics", 82, Method},
    {"DataEvent", 1, Event},
    {"DirectIOEvent", 2, Event},
    {"ErrorEvent", 3, Event},
    {"StatusUpdateEvent", 5, Event},
};

// The member of that name, or null.
constexpr const Member* Find(std::string_view name)
{
    for (const Member& m : kMembers) {
        if (name == m.name) {
            return &m;
        }
    }
    return nullptr;
}

// The DISPID of the member of that name; -1, which no member has, when the
// table does not know the name, so that a test using it fails.
constexpr std::int32_t Dispid(std::string_view name)
{
    const Member* m = Find(name);
    return m != nullptr ? m->dispid : -1;
}

}  // namespace msrcontract
