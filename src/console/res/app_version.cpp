// The program's version record. Its numbers are the project's version (set
// once, in the top-level CMakeLists.txt); the version strings are the same
// numbers written as the record writes them ("1, 0, 0, 1").
#include "console/res/app_version.h"

#include "console/res/app_version_numbers.h"

#define STRIVO_TEXT(x) #x
#define STRIVO_NUMBER_TEXT(x) STRIVO_TEXT(x)
#define STRIVO_VERSION_TEXT                                                \
    STRIVO_NUMBER_TEXT(STRIVO_VERSION_MAJOR)                               \
    ", " STRIVO_NUMBER_TEXT(STRIVO_VERSION_MINOR) ", " STRIVO_NUMBER_TEXT( \
        STRIVO_VERSION_PATCH) ", " STRIVO_NUMBER_TEXT(STRIVO_VERSION_TWEAK)

namespace res {

std::string_view VersionRecord::Find(std::string_view key) const
{
    for (const VersionString& s : strings) {
        if (s.key == key) return s.value;
    }
    return {};
}

const VersionRecord& AppVersion()
{
    static constexpr std::array<std::uint16_t, 4> kNumbers = {STRIVO_VERSION_MAJOR, STRIVO_VERSION_MINOR,
                                                              STRIVO_VERSION_PATCH, STRIVO_VERSION_TWEAK};
    static constexpr VersionRecord kRecord{
        .fileVersion = kNumbers,
        .productVersion = kNumbers,
        .language = 0x0409,
        .codePage = 1200,
        .strings = {{
            {"FileDescription", "Quellor MSR OPOS Test Program MFC Application"},
            {"FileVersion", STRIVO_VERSION_TEXT},
            {"InternalName", "Quellor MSR OPOS Test Program "},
            {"OriginalFilename", "Quellor MSR OPOS Test Program .EXE"},
            {"ProductName", "Quellor MSR OPOS Test Program  Application"},
            {"ProductVersion", STRIVO_VERSION_TEXT},
        }},
    };
    return kRecord;
}

std::string AppVersionShort()
{
    const VersionRecord& v = AppVersion();
    return std::to_string(v.productVersion[0]) + "." + std::to_string(v.productVersion[1]);
}

}  // namespace res
