// Capture files: writing the lines (CaptureWriter), masking card numbers,
// and reading a capture back for the replay reader.
#include "readers/capture_file.h"

#include "codec/track_codec.h"
#include "strivo/msr/reader.h"
#include "strivo/msr/reader_activity.h"

#include <nlohmann/json.hpp>

#include <linux/input.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <utility>

namespace strivo::msr {

namespace {

using Json = nlohmann::ordered_json;

// The value of the header's "format" field. ReadHeader checks for the same text.
constexpr const char* kFormatName = "strivo-capture";

// Follows a swipe's text character by character and says which digits are
// those of a card or licence number: the digits after "%B" on track 1 up to
// '^', and those after ';' on tracks 2 and 3 up to '='. The first six (the
// issuer) are kept; the rest are masked.
class AccountMasker {
public:
    // How many leading digits of a number stay as they are. For example, in "%B4111111111111111^"
    // the first six digits are kept and the other ten are masked.
    static constexpr int kKept = 6;

    // Takes a character of the stream; true when it is a digit to mask.
    bool Take(char ch)
    {
        // A state machine fed one character at a time. The state carries across calls, so a number
        // split between serial chunks or key presses is still followed.
        switch (state_) {
        case State::AfterPercent:
            // After '%', only 'B' or 'b' opens a card number. For example, "%A123" is not masked.
            state_ = (ch == 'B' || ch == 'b') ? State::Account : State::Outside;
            digits_ = 0;
            return false;
        case State::Account:
            if (ch >= '0' && ch <= '9') {
                // The seventh digit makes digits_ reach 7, and from then on every digit is masked.
                return ++digits_ > kKept;
            }
            if (ch == ' ') {
                return false;  // track 1 allows spaces inside the number
            }
            break;
        case State::Outside:
            break;
        }
        // Any character that ends a number, and every character outside one, lands here. A '%' or
        // ';' starts over, so a new track begins correctly right after the last one ends.
        state_ = ch == '%' ? State::AfterPercent : ch == ';' ? State::Account : State::Outside;
        digits_ = 0;
        return false;
    }

private:
    enum class State { Outside, AfterPercent, Account };
    State state_ = State::Outside;
    int digits_ = 0;
};

// The keypad codes are not numbered in digit order, so the digit keys are matched as three runs:
// 7-9, 4-6 and 1-0.
bool IsKeypadDigit(std::uint16_t code)
{
    return (code >= KEY_KP7 && code <= KEY_KP9) || (code >= KEY_KP4 && code <= KEY_KP6) ||
           (code >= KEY_KP1 && code <= KEY_KP0);
}

// A track's stored bytes with the digits of its card number after the
// first six stored as '0': each masked character keeps its parity good or
// bad as it was, and the LRC is made again when it was right, so that the
// track reads (or fails) as it did.
std::string MaskStripe(const std::string& raw, std::size_t track, int charset)
{
    // No format for this track and character set (including charset 0, which is unknown), or no
    // bytes, leaves the track as stored.
    const opos::codec::TrackFormat* f =
        opos::codec::FormatOf(static_cast<opos::codec::Track>(track + 1), static_cast<opos::TrackCharset>(charset));
    if (f == nullptr || raw.empty()) {
        return raw;
    }
    const std::vector<std::uint8_t> before(raw.begin(), raw.end());
    // Counts as right unless the decode reports an LRC error in particular. A track with only a
    // parity fault still gets a new LRC.
    const bool lrcWasRight = opos::codec::DecodeTrack(*f, before).error != opos::codec::TrackError::Lrc;
    std::string out = raw;
    AccountMasker masker;
    std::size_t end = out.size();
    // The masker is fed each stored byte as its character, from the start sentinel on, so the '%'
    // or ';' that opens the number is seen.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(out[i]);
        const char ch = f->ToChar(byte);
        // Stops at the first end sentinel after the start. The byte after it is the LRC, which
        // must not be masked as if it were data.
        if (i > 0 && ch == f->endSentinel) {
            end = i;
            break;
        }
        if (masker.Take(ch)) {
            // A '0' with good parity. If the original byte failed its parity check, the parity bit
            // is flipped so the '0' fails it as well.
            std::uint8_t zero = f->WithParity(f->CodeOf('0'));
            if (!f->IsValidRaw(byte)) {
                zero ^= f->parityBit;  // as bad as it was
            }
            out[i] = static_cast<char>(zero);
        }
    }
    // Only when an end sentinel was found and a byte follows it. If the stripe has no end
    // sentinel, end stays at the size and nothing is rewritten.
    if (lrcWasRight && end + 1 < out.size()) {
        std::uint8_t lrc = 0;
        // The XOR of the data bits of every byte from the start sentinel through the end sentinel,
        // with parity added last.
        for (std::size_t i = 0; i <= end; ++i) {
            lrc = static_cast<std::uint8_t>(lrc ^ (static_cast<std::uint8_t>(out[i]) & f->dataMask));
        }
        out[end + 1] = static_cast<char>(f->WithParity(lrc));
    }
    return out;
}

}  // namespace

// The writer's state across the lines of one capture.
struct CaptureWriter::Impl {
    // Whether card numbers are written as '0'. When it is false the masker still runs, but only to
    // keep its state.
    bool masked = false;
    bool started = false;
    // The time of the Opened activity. Every line's "us" is counted from it.
    std::int64_t originUs = 0;
    AccountMasker masker;
    std::map<std::uint16_t, std::uint16_t> heldMasked;  // a masked digit key held: its stand-in
};

CaptureWriter::CaptureWriter(bool masked) : impl_(std::make_unique<Impl>()) { impl_->masked = masked; }
CaptureWriter::~CaptureWriter() = default;
bool CaptureWriter::Started() const { return impl_->started; }

// Turns one activity into the capture lines it adds: a header for the first Opened, then one line
// per chunk, key, stripe or connection. Nothing is written before the header, and other kinds of
// activity are not written.
std::vector<std::string> CaptureWriter::Lines(const ReaderActivity& a)
{
    Impl& d = *impl_;
    std::vector<std::string> lines;
    if (a.kind == ReaderActivity::Kind::Opened) {
        if (d.started) {
            return lines;  // one reader per capture: a second opening adds nothing
        }
        d.started = true;
        d.originUs = a.atUs;
        Json settings = Json::object();
        for (const auto& [key, value] : a.settings) {
            settings[key] = value;
        }
        // The header fields that ReadHeader reads back. Only format, version, kind and settings
        // are required there.
        Json header = {{"format", kFormatName}, {"version", kCaptureFormatVersion},
                       {"kind", a.service},     {"logicalName", a.logicalName},
                       {"port", a.port},        {"settings", settings},
                       {"layout", a.layout},    {"program", std::string("strivo-msr ") + LibraryVersion()},
                       {"masked", d.masked}};
        // The replace handler writes invalid UTF-8 in the settings or names as U+FFFD instead of
        // throwing.
        lines.push_back(header.dump(-1, ' ', false, Json::error_handler_t::replace));
        return lines;
    }
    if (!d.started) {
        return lines;
    }
    // Clamped at 0, so an activity stamped before the opening is written at time 0 rather than as
    // a negative time.
    const std::int64_t us = std::max<std::int64_t>(0, a.atUs - d.originUs);
    switch (a.kind) {
    case ReaderActivity::Kind::Chunk: {
        std::string bytes = a.bytes;
        // Take comes first in the condition, so the masker sees every byte even in an unmasked
        // capture.
        for (char& ch : bytes) {
            if (d.masker.Take(ch) && d.masked) {
                ch = '0';
            }
        }
        // Hex and text both come out of HexBytes and DescribeBytes as plain ASCII, so the plain
        // dump cannot meet invalid UTF-8.
        Json line = {{"us", us}, {"hex", HexBytes(bytes)}, {"text", DescribeBytes(bytes)}};
        lines.push_back(line.dump());
        break;
    }
    case ReaderActivity::Kind::Key: {
        std::uint16_t code = a.keyCode;
        std::string name = a.keyName;
        // Only presses and repeats that typed a character feed the masker. Releases and keys such
        // as Shift pass through it untouched.
        if (a.keyValue != 0 && a.typed != 0 && d.masker.Take(a.typed) && d.masked) {
            // A keypad digit becomes keypad 0 and any other key becomes 0, so the replay sees the
            // same kind of key.
            const std::uint16_t standIn = IsKeypadDigit(code) ? KEY_KP0 : KEY_0;
            d.heldMasked[code] = standIn;
            code = standIn;
            name = standIn == KEY_KP0 ? "KEY_KP0" : "KEY_0";
        } else if (auto it = d.heldMasked.find(code); it != d.heldMasked.end()) {
            code = it->second;
            name = code == KEY_KP0 ? "KEY_KP0" : "KEY_0";
            if (a.keyValue == 0) {
                d.heldMasked.erase(it);
            }
        }
        Json line = {{"us", us}, {"key", name}, {"code", code}, {"value", a.keyValue}};
        lines.push_back(line.dump());
        break;
    }
    case ReaderActivity::Kind::Stripe: {
        Json tracks = Json::array();
        for (std::size_t t = 0; t < 3; ++t) {
            std::string raw = a.stripe[t];
            if (d.masked) {
                raw = MaskStripe(raw, t, a.charsets[t]);
            }
            Json track = {{"hex", HexBytes(raw)}};
            // Charset 0 is left out. 1 is written as alphanumeric and any other value as numeric,
            // which ReadStripe maps back.
            if (a.charsets[t] != 0) {
                track["charset"] = a.charsets[t] == 1 ? "alphanumeric" : "numeric";
            }
            if (a.tracks[t].error != 0) {
                track["error"] = a.tracks[t].error;
                track["reason"] = a.tracks[t].reason;
            }
            tracks.push_back(track);
        }
        Json line = {{"us", us}, {"stripe", tracks}};
        if (a.failed) {
            line["failed"] = a.why;
        }
        lines.push_back(line.dump(-1, ' ', false, Json::error_handler_t::replace));
        break;
    }
    case ReaderActivity::Kind::Connection: {
        Json line = {{"us", us}, {"connection", a.present ? "present" : "absent"}};
        if (!a.why.empty()) {
            line["why"] = a.why;
        }
        lines.push_back(line.dump(-1, ' ', false, Json::error_handler_t::replace));
        break;
    }
    default:
        break;
    }
    return lines;
}

}  // namespace strivo::msr

namespace opos {

namespace {

using Json = nlohmann::json;

// Accepts digits in either case, although HexBytes writes only lower case.
bool HexValue(char ch, int& out)
{
    if (ch >= '0' && ch <= '9') {
        out = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
        out = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
        out = ch - 'A' + 10;
    } else {
        return false;
    }
    return true;
}

// An odd number of digits fails. For example, "0aff" gives 0x0A then 0xFF, and "0af" fails. On
// failure out may already hold part of the bytes.
bool FromHex(const std::string& hex, std::string& out)
{
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = 0, lo = 0;
        if (!HexValue(hex[i], hi) || !HexValue(hex[i + 1], lo)) {
            return false;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// Parses one line as a JSON object; false with why.
bool ParseObject(const std::string& line, Json& out, std::string& why)
{
    // A parse error is turned into a reason instead of escaping as an exception.
    try {
        out = Json::parse(line);
    } catch (const Json::parse_error& e) {
        why = "not JSON (" + std::string(e.what()) + ")";
        return false;
    }
    if (!out.is_object()) {
        why = "not a JSON object";
        return false;
    }
    return true;
}

// Checks the first line in order: the format name, a version from 1 to kCaptureFormatVersion, a
// kind that can be played back, and settings that are all text. The optional names are taken only
// when they are text. why names the line, except for a version that is too new, which names the
// file.
bool ReadHeader(const Json& h, const std::string& name, const std::string& where, Capture& c, std::string& why)
{
    const auto str = [&](const char* key, std::string& out) {
        auto it = h.find(key);
        if (it == h.end() || !it->is_string()) {
            why = where + ": the header has no \"" + key + "\" text";
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    if (h.find("format") == h.end() || !h["format"].is_string() || h["format"] != "strivo-capture") {
        why = where + ": not the header of a Strivo capture (it begins with {\"format\":\"strivo-capture\", ...})";
        return false;
    }
    auto version = h.find("version");
    if (version == h.end() || !version->is_number_integer() || version->get<std::int64_t>() < 1) {
        why = where + ": the header has no format version (\"version\":1)";
        return false;
    }
    // A newer version is refused outright, since its lines may mean something this reader does not
    // know.
    if (version->get<std::int64_t>() > strivo::msr::kCaptureFormatVersion) {
        why = name + " is a capture of format version " + std::to_string(version->get<std::int64_t>()) +
              ", newer than this program reads (version " + std::to_string(strivo::msr::kCaptureFormatVersion) +
              "); play it with a newer Strivo";
        return false;
    }
    c.version = static_cast<int>(version->get<std::int64_t>());
    if (!str("kind", c.kind)) {
        return false;
    }
    if (c.kind != strivo::msr::kSerialService && c.kind != strivo::msr::kWedgeService &&
        c.kind != strivo::msr::kSimulatedService) {
        why = where + ": a capture of \"" + c.kind + "\" cannot be played back; captures of " +
              strivo::msr::kSerialService + ", " + strivo::msr::kWedgeService + " and " +
              strivo::msr::kSimulatedService + " can";
        return false;
    }
    auto settings = h.find("settings");
    if (settings == h.end() || !settings->is_object()) {
        why = where + ": the header has no \"settings\" object";
        return false;
    }
    // Every setting must be text, since the replayed service receives them as ServiceSettings.
    for (const auto& [key, value] : settings->items()) {
        if (!value.is_string()) {
            why = where + ": the setting \"" + key + "\" is not text";
            return false;
        }
        c.settings[key] = value.get<std::string>();
    }
    // Informative fields: taken when they are there.
    for (auto [key, out] : {std::pair{"logicalName", &c.logicalName}, std::pair{"port", &c.port},
                            std::pair{"layout", &c.layout}, std::pair{"program", &c.program}}) {
        if (auto it = h.find(key); it != h.end() && it->is_string()) {
            *out = it->get<std::string>();
        }
    }
    // A missing or non-boolean "masked" leaves the value as the Capture already held it.
    if (auto it = h.find("masked"); it != h.end() && it->is_boolean()) {
        c.masked = it->get<bool>();
    }
    return true;
}

// A stripe line's tracks: three objects, each with its stored bytes in hex
// and optionally its character set, error code and reason.
bool ReadStripe(const Json& j, const Json& stripe, CaptureEntry& e, std::string& why)
{
    // Exactly three tracks, in the order of tracks 1 to 3.
    if (!stripe.is_array() || stripe.size() != 3) {
        why = "\"stripe\" is not a list of three tracks";
        return false;
    }
    for (std::size_t t = 0; t < 3; ++t) {
        const Json& track = stripe[t];
        TrackReading& r = e.swipe.tracks[t];
        const std::string name = "track " + std::to_string(t + 1) + " of the stripe";
        std::string raw;
        // Empty hex is accepted here and gives an empty track. A bytes line, by contrast, must not
        // be empty.
        if (!track.is_object() || track.find("hex") == track.end() || !track["hex"].is_string() ||
            !FromHex(track["hex"].get<std::string>(), raw)) {
            why = name + " has no stored bytes in hex (\"hex\")";
            return false;
        }
        r.raw.assign(raw.begin(), raw.end());
        // A missing charset leaves the reading's own default.
        if (auto cs = track.find("charset"); cs != track.end()) {
            if (*cs == "alphanumeric") {
                r.charset = TrackCharset::Alphanumeric;
            } else if (*cs == "numeric") {
                r.charset = TrackCharset::Numeric;
            } else {
                why = name + ": \"charset\" is neither \"alphanumeric\" nor \"numeric\"";
                return false;
            }
        }
        // A reason is taken only together with an error. A reason without an error is ignored.
        if (auto error = track.find("error"); error != track.end()) {
            if (!error->is_number_integer()) {
                why = name + ": \"error\" is not an error code";
                return false;
            }
            r.error = static_cast<std::int32_t>(error->get<std::int64_t>());
            if (auto reason = track.find("reason"); reason != track.end() && reason->is_string()) {
                r.reason = reason->get<std::string>();
            }
        }
    }
    if (auto failed = j.find("failed"); failed != j.end()) {
        if (!failed->is_string()) {
            why = "\"failed\" is not a reason";
            return false;
        }
        e.swipe.failed = true;
        e.swipe.reason = failed->get<std::string>();
    }
    e.kind = CaptureEntry::Kind::Stripe;
    return true;
}

// Reads one line after the header. The time must not go back. The kind of reader decides which
// lines are allowed: stripes for the simulated reader, key lines for the wedge, and bytes for the
// serial reader. Connection lines are allowed for all three.
bool ReadEntry(const Json& j, const Capture& c, std::int64_t previous, CaptureEntry& e, std::string& why)
{
    auto us = j.find("us");
    if (us == j.end() || !us->is_number_integer()) {
        why = "no time (\"us\": microseconds since the header)";
        return false;
    }
    e.us = us->get<std::int64_t>();
    // Equal times are allowed. For example, 100 then 100 is accepted, but 100 then 90 fails.
    if (e.us < previous) {
        why = "the time " + std::to_string(e.us) + " us goes back (the line before says " + std::to_string(previous) +
              " us)";
        return false;
    }
    const bool wedge = c.kind == strivo::msr::kWedgeService;
    const bool stripes = c.kind == strivo::msr::kSimulatedService;
    if (auto stripe = j.find("stripe"); stripe != j.end()) {
        if (!stripes) {
            why = "a stripe line in a capture of a reader that sends text";
            return false;
        }
        return ReadStripe(j, *stripe, e, why);
    }
    // In a simulated reader's capture, anything other than a stripe must be a connection line.
    if (stripes && j.find("connection") == j.end()) {
        why = "neither a \"stripe\" nor a \"connection\"";
        return false;
    }
    if (auto hex = j.find("hex"); hex != j.end()) {
        if (wedge) {
            why = "a line of bytes in a capture of a keyboard reader, which has key lines";
            return false;
        }
        if (!hex->is_string() || !FromHex(hex->get<std::string>(), e.bytes) || e.bytes.empty()) {
            why = "\"hex\" is not bytes in hex (two digits 0-9, a-f each)";
            return false;
        }
        e.kind = CaptureEntry::Kind::Bytes;
        return true;
    }
    if (auto code = j.find("code"); code != j.end()) {
        if (!wedge) {
            why = "a key line in a capture of a serial reader, which has lines of bytes";
            return false;
        }
        auto value = j.find("value");
        // Both are checked before anything is stored in the entry.
        if (!code->is_number_integer() || code->get<std::int64_t>() < 0 || code->get<std::int64_t>() > KEY_MAX) {
            why = "\"code\" is not a key code (0 to " + std::to_string(KEY_MAX) + ")";
            return false;
        }
        if (value == j.end() || !value->is_number_integer() || value->get<std::int64_t>() < 0 ||
            value->get<std::int64_t>() > 2) {
            why = "\"value\" is not a key event's value (1 press, 0 release, 2 repeat)";
            return false;
        }
        e.kind = CaptureEntry::Kind::Key;
        e.code = static_cast<std::uint16_t>(code->get<std::int64_t>());
        e.value = static_cast<std::int32_t>(value->get<std::int64_t>());
        return true;
    }
    if (auto conn = j.find("connection"); conn != j.end()) {
        if (!conn->is_string() || (*conn != "present" && *conn != "absent")) {
            why = "\"connection\" is neither \"present\" nor \"absent\"";
            return false;
        }
        e.kind = CaptureEntry::Kind::Connection;
        e.present = *conn == "present";
        return true;
    }
    why = wedge ? "neither a key (\"code\", \"value\") nor a \"connection\""
                : "neither bytes (\"hex\") nor a \"connection\"";
    return false;
}

}  // namespace

// The first line that is not blank is the header, and every later line is an entry. Both are
// checked as they are read, and the first bad line stops the parse with a reason that names the
// file and the line. out is changed only on success.
bool ParseCapture(std::istream& in, const std::string& name, Capture& out, std::string& why)
{
    Capture c;
    std::string line;
    std::size_t number = 0;
    bool header = false;
    std::int64_t previous = 0;
    while (std::getline(in, line)) {
        ++number;
        // Lines ending in CR LF are read like lines ending in LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A line of only spaces and tabs still counts in the line numbers, so the reported numbers
        // match the file.
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;  // blank lines are allowed anywhere
        }
        Json j;
        std::string what;
        if (!ParseObject(line, j, what)) {
            why = name + " line " + std::to_string(number) + ": " + what;
            return false;
        }
        if (!header) {
            if (!ReadHeader(j, name, name + " line " + std::to_string(number), c, why)) {
                return false;
            }
            header = true;
            continue;
        }
        CaptureEntry e;
        if (!ReadEntry(j, c, previous, e, what)) {
            why = name + " line " + std::to_string(number) + ": " + what;
            return false;
        }
        // The first entry is compared with 0, so a negative time in the first line also fails.
        previous = e.us;
        c.entries.push_back(std::move(e));
    }
    // bad() means a read error. Reaching the end of the file only sets eof and fail, which are
    // expected after the last line.
    if (in.bad()) {
        why = "cannot read " + name;
        return false;
    }
    // A file with no lines, or only blank ones, has no header.
    if (!header) {
        why = name + " is empty; a capture begins with its header line ({\"format\":\"strivo-capture\", ...})";
        return false;
    }
    out = std::move(c);
    return true;
}

bool LoadCapture(const std::string& path, Capture& out, std::string& why)
{
    // Opened in binary, so line endings reach ParseCapture as written, and ParseCapture strips CR
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open the capture " + path + "; check that File names a capture file that you can read";
        return false;
    }
    return ParseCapture(in, path, out, why);
}

}  // namespace opos
