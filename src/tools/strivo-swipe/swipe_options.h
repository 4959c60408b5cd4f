// The command line of strivo-swipe:
//
//   strivo-swipe [OPTION...] LOGICALNAME
//
// Properties that are not given keep the control's own defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace swipe {

struct Options {
    std::string logicalName;
    std::optional<bool> decodeData;
    std::optional<bool> transmitSentinels;
    std::optional<std::int32_t> tracksToRead;        // MSR_TR_* mask
    std::optional<std::int32_t> errorReportingType;  // MSR_ERT_*
    std::optional<std::int32_t> binaryConversion;    // OPOS_BC_*
    std::uint32_t count = 0;                         // data and error events; 0 runs until stopped
    bool showAccount = false;
    bool raw = false;    // print the capture lines as they arrive
    std::string record;  // write the capture into this new file ("" for none)
    bool mask = false;   // mask card numbers in the capture
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    bool ok = false;
    std::string error;  // what is wrong and what to give instead; empty when ok
    Options options;
};

// Reads the arguments after the program name. Value options take their
// value as "--name=VALUE" or as the next argument; "--" ends the options.
// --help and --version need no logical name.
ParsedOptions ParseOptions(std::span<const std::string> args);

// The text of --help.
std::string_view HelpText();

// Each value option's own reader, for the tests: false when text is not a
// value of it.
bool ParseBool(std::string_view text, bool& out);
bool ParseTracks(std::string_view text, std::int32_t& mask, std::string& why);

}  // namespace swipe
