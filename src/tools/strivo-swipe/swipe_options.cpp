#include "strivo-swipe/swipe_options.h"

#include "strivo/msr/opos_constants.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

namespace swipe {

namespace {

constexpr std::string_view kHelp = "usage: strivo-swipe [OPTION...] LOGICALNAME\n"
                                   "\n"
                                   "Opens, claims and enables the magnetic stripe reader LOGICALNAME (an OPOS\n"
                                   "logical device name; \"strivo-devices list\" shows them) and prints each event\n"
                                   "it fires as one JSON line on standard output: DataEvent, ErrorEvent and\n"
                                   "StatusUpdateEvent. Properties not given keep the control's defaults.\n"
                                   "\n"
                                   "  --decode-data=BOOL        DecodeData: tracks as text (true, the default) or\n"
                                   "                            as character codes, printed in hex (false)\n"
                                   "  --transmit-sentinels=BOOL TransmitSentinels: keep each track's start and end\n"
                                   "                            sentinels (default false)\n"
                                   "  --tracks=LIST             TracksToRead: track numbers 1 to 4 separated by\n"
                                   "                            commas (1,2,3, the default) or a name (MSR_TR_1_2)\n"
                                   "  --error-reporting=card|track\n"
                                   "                            ErrorReportingType: one error for the swipe (card,\n"
                                   "                            the default) or a code for each track (track)\n"
                                   "  --binary-conversion=none|nibble|decimal\n"
                                   "                            BinaryConversion of undecoded tracks (none)\n"
                                   "  --count=N                 exit after N data and error events\n"
                                   "  --show-account            print card numbers whole; by default only their\n"
                                   "                            first six and last four digits are shown\n"
                                   "  --raw                     also print what the reader sends as it arrives:\n"
                                   "                            the lines of a capture file (a header, then each\n"
                                   "                            chunk of bytes or key with its time)\n"
                                   "  --record=FILE             write the capture into FILE (a new file), for\n"
                                   "                            Strivo.ReplayMSR to play back; it holds the card\n"
                                   "                            numbers as the card has them unless --mask\n"
                                   "  --mask                    mask the capture: the digits of card numbers after\n"
                                   "                            the first six become 0, framing and lengths stay\n"
                                   "  --help                    print this text and exit\n"
                                   "  --version                 print the version and exit\n"
                                   "\n"
                                   "BOOL is true or false (also yes/no, on/off, 1/0).\n"
                                   "\n"
                                   "Exit status: 0 after --count events, 130 after Ctrl+C (SIGINT), 143 after\n"
                                   "SIGTERM, each once the reader is disabled, released and closed; 1 when the\n"
                                   "reader cannot be opened, claimed or enabled or the output cannot be written;\n"
                                   "2 for a command line that is not understood.\n";

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return out;
}

bool ParseCount(std::string_view text, std::uint32_t& out)
{
    std::uint32_t n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || ptr != end || n == 0 ||
        n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    out = n;
    return true;
}

// Reads one of the named values (compared without regard to case).
template <std::size_t N>
bool ParseChoice(std::string_view text, const std::pair<std::string_view, std::int32_t> (&names)[N], std::int32_t& out)
{
    const std::string lower = Lower(text);
    for (const auto& [name, value] : names) {
        if (lower == Lower(name)) {
            out = value;
            return true;
        }
    }
    return false;
}

constexpr std::pair<std::string_view, std::int32_t> kErrorReporting[] = {
    {"card", MSR_ERT_CARD}, {"track", MSR_ERT_TRACK}, {"MSR_ERT_CARD", MSR_ERT_CARD}, {"MSR_ERT_TRACK", MSR_ERT_TRACK}};

constexpr std::pair<std::string_view, std::int32_t> kBinaryConversion[] = {
    {"none", OPOS_BC_NONE},         {"nibble", OPOS_BC_NIBBLE},         {"decimal", OPOS_BC_DECIMAL},
    {"OPOS_BC_NONE", OPOS_BC_NONE}, {"OPOS_BC_NIBBLE", OPOS_BC_NIBBLE}, {"OPOS_BC_DECIMAL", OPOS_BC_DECIMAL}};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string_view HelpText() { return kHelp; }

bool ParseBool(std::string_view text, bool& out)
{
    const std::string lower = Lower(text);
    if (lower == "true" || lower == "yes" || lower == "on" || lower == "1") {
        out = true;
        return true;
    }
    if (lower == "false" || lower == "no" || lower == "off" || lower == "0") {
        out = false;
        return true;
    }
    return false;
}

bool ParseTracks(std::string_view text, std::int32_t& mask, std::string& why)
{
    // "MSR_TR_1_2" is the list "1,2" under its name.
    char separator = ',';
    std::string list(text);
    if (Lower(text).starts_with("msr_tr_")) {
        list = list.substr(7);
        separator = '_';
    }
    std::int32_t bits = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(list.find(separator, start), list.size());
        const std::string_view item = std::string_view(list).substr(start, end - start);
        if (item.size() != 1 || item[0] < '1' || item[0] > '4') {
            why = item.empty() ? "an empty place in the track list " + Quoted(text) : Quoted(item) + " is not a track";
            return false;
        }
        const std::int32_t bit = 1 << (item[0] - '1');
        if (bits & bit) {
            why = "track " + std::string(item) + " is given twice";
            return false;
        }
        bits |= bit;
        if (end == list.size()) {
            break;
        }
        start = end + 1;
    }
    mask = bits;
    return true;
}

ParsedOptions ParseOptions(std::span<const std::string> args)
{
    ParsedOptions r;
    Options& o = r.options;
    const auto fail = [&r](std::string why) {
        r.error = std::move(why);
        r.ok = false;
        return r;
    };
    bool optionsEnded = false;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            names.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        std::optional<std::string> value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        }
        const auto flag = [&](bool& target) {
            if (value) {
                return false;
            }
            target = true;
            return true;
        };
        if (name == "--help" || name == "--version" || name == "--show-account" || name == "--raw" ||
            name == "--mask") {
            bool& target = name == "--help"      ? o.help
                           : name == "--version" ? o.version
                           : name == "--raw"     ? o.raw
                           : name == "--mask"    ? o.mask
                                                 : o.showAccount;
            if (!flag(target)) {
                return fail(name + " takes no value");
            }
            continue;
        }
        static constexpr std::string_view kValued[] = {"--decode-data",     "--transmit-sentinels", "--tracks",
                                                       "--error-reporting", "--binary-conversion",  "--count",
                                                       "--record"};
        if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
            return fail("unknown option " + Quoted(name));
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                return fail(name + " needs a value");
            }
            value = args[++i];
        }
        const std::string& v = *value;
        if (name == "--decode-data" || name == "--transmit-sentinels") {
            bool b = false;
            if (!ParseBool(v, b)) {
                return fail(name + ": " + Quoted(v) + " is not true or false (yes/no, on/off, 1/0 also do)");
            }
            (name == "--decode-data" ? o.decodeData : o.transmitSentinels) = b;
        } else if (name == "--tracks") {
            std::int32_t mask = 0;
            std::string why;
            if (!ParseTracks(v, mask, why)) {
                return fail("--tracks: " + why +
                            "; give track numbers 1 to 4 separated by commas (1,2,3) or a name such as MSR_TR_1_2");
            }
            o.tracksToRead = mask;
        } else if (name == "--error-reporting") {
            std::int32_t ert = 0;
            if (!ParseChoice(v, kErrorReporting, ert)) {
                return fail("--error-reporting: " + Quoted(v) + " is not card or track");
            }
            o.errorReportingType = ert;
        } else if (name == "--binary-conversion") {
            std::int32_t bc = 0;
            if (!ParseChoice(v, kBinaryConversion, bc)) {
                return fail("--binary-conversion: " + Quoted(v) + " is not none, nibble or decimal");
            }
            o.binaryConversion = bc;
        } else if (name == "--record") {
            if (v.empty()) {
                return fail("--record: give the name of a new file to write the capture into");
            }
            o.record = v;
        } else {
            if (!ParseCount(v, o.count)) {
                return fail("--count: " + Quoted(v) + " is not a number of events from 1 to 2147483647");
            }
        }
    }
    if (o.help || o.version) {
        r.ok = true;
        return r;
    }
    if (o.mask && !o.raw && o.record.empty()) {
        return fail("--mask masks the capture of --raw or --record; give one of them too");
    }
    if (names.empty()) {
        return fail("no logical device name given (\"strivo-devices list\" shows them)");
    }
    if (names.size() > 1) {
        return fail("one logical device name only; " + Quoted(names[1]) + " is one too many");
    }
    if (names[0].empty()) {
        return fail("the logical device name is empty");
    }
    o.logicalName = names[0];
    r.ok = true;
    return r;
}

}  // namespace swipe
