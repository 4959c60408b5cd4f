// Parsing of a swipe's text into raw tracks.
#include "readers/swipe_text.h"

#include "codec/track_codec.h"
#include "strivo/msr/opos_constants.h"

#include <array>
#include <cstdio>

namespace opos {

namespace {

// A character as a message shows it: quoted when printable, else its code.
std::string Describe(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F) {
        return std::string("'") + ch + "'";
    }
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%02X", byte);
    return std::string("byte ") + hex.data();
}

// The words of the kUntypedKey byte at pos of a swipe's text; null when it
// has none (any other byte, or a 0x1A a serial reader sent).
const std::string* Words(const UntypedKeys& untyped, std::size_t pos)
{
    for (const auto& [at, what] : untyped) {
        if (at == pos) {
            return &what;
        }
    }
    return nullptr;
}

SwipeReading Fail(std::string why)
{
    SwipeReading s;
    s.failed = true;
    s.reason = std::move(why);
    return s;
}

// Where a track's text shows that a new frame began before the track ended
// (see CutsTrack); npos when there is none.
std::size_t FrameCut(std::string_view body, int track, TrackCharset charset)
{
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (CutsTrack(body[i], track, charset)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// What a character outside a track's set most likely means.
std::string Hint(const codec::TrackFormat& f, char ch)
{
    if (ch >= 'a' && ch <= 'z') {
        return " (lowercase letters: Caps Lock may be on, or the reader's keyboard layout is not the one set)";
    }
    if (f.dataBits == 4 && ch >= 'A' && ch <= 'Z') {
        return " (this track holds digits only: the card may not be a bank card, or the reader's keyboard layout "
               "is not the one set)";
    }
    return " (the reader's keyboard layout or framing setting may not match the reader)";
}

// Records one track's text (between its sentinels) in its format: the
// stored form, or the track's error and why. cut: a new frame began at the
// end of body, before the track's end sentinel. offset: where body starts in
// the swipe's text, whose kUntypedKey bytes untyped tells.
void Record(const codec::TrackFormat& f, std::string_view body, bool cut, TrackReading& out, std::size_t offset,
            const UntypedKeys& untyped)
{
    const std::string name = "track " + std::to_string(static_cast<int>(f.track));
    out.charset = codec::CharsetOf(f);
    if (body == "E") {
        out.error = OPOS_EMSR_LRC;
        out.reason = name + ": the reader could not read it (it sent the track as 'E')";
        return;
    }
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (!f.HasChar(body[i]) || body[i] == f.startSentinel || body[i] == f.endSentinel) {
            const char last = static_cast<char>(f.firstChar + f.dataMask);
            out.error = OPOS_E_FAILURE;
            if (const std::string* what = Words(untyped, offset + i)) {
                out.reason = name + ": at position " + std::to_string(i + 1) + ", " + *what;
                return;
            }
            out.reason = name + " cannot hold " + Describe(body[i]) + " at position " + std::to_string(i + 1) +
                         "; its characters run from '" + f.firstChar + "' to '" + last + "'" + Hint(f, body[i]);
            return;
        }
    }
    if (body.size() > f.MaxDataLength()) {
        out.error = OPOS_EMSR_END;
        out.reason = name + " is " + std::to_string(body.size()) + " characters long; at most " +
                     std::to_string(f.MaxDataLength()) + " fit between its sentinels";
        return;
    }
    if (cut) {
        // A track cut off by a new frame ("%B4111%B4111...?") has no end
        // sentinel: it is never data.
        out.error = OPOS_EMSR_END;
        out.reason = name + ": a new track began at position " + std::to_string(body.size() + 1) +
                     ", before this one's end sentinel: the reader sent part of a swipe and then another one (is the "
                     "reader's terminator setting right?)";
        return;
    }
    const codec::EncodeResult r = codec::EncodeTrack(f, body);
    if (!r.ok) {
        out.error = OPOS_E_FAILURE;
        out.reason = r.error;
        return;
    }
    out.raw = r.raw;
}

}  // namespace

std::optional<TrackStart> StartOfTrack(char ch, const std::array<bool, 3>& seen)
{
    const bool any = seen[0] || seen[1] || seen[2];
    switch (ch) {
    case '%':
        return TrackStart{any ? 3 : 1, TrackCharset::Alphanumeric};
    case '#':
        return TrackStart{3, TrackCharset::Alphanumeric};
    case ';':
        return TrackStart{seen[1] || seen[2] ? 3 : 2, TrackCharset::Numeric};
    case '+':
    case '!':
        return TrackStart{3, TrackCharset::Numeric};
    default:
        return std::nullopt;
    }
}

bool CutsTrack(char ch, int track, TrackCharset charset)
{
    const bool licenceTrack3 = track == 3 && charset == TrackCharset::Alphanumeric;
    return ch == '%' || ch == ';' || (!licenceTrack3 && (ch == '+' || ch == '!'));
}

SwipeReading ParseSwipeText(std::string_view text, bool cut, const UntypedKeys& untyped)
{
    SwipeReading result;
    std::array<bool, 3> seen{};
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (const std::string* what = Words(untyped, pos)) {
            return Fail("at position " + std::to_string(pos + 1) +
                        ", where a track should start with '%', ';' or '+', " + *what);
        }
        const std::optional<TrackStart> start = StartOfTrack(text[pos], seen);
        if (!start) {
            return Fail("unexpected " + Describe(text[pos]) + " at position " + std::to_string(pos + 1) +
                        " outside a track; a track starts with '%', ';' or '+'");
        }
        const int track = start->track;
        const auto index = static_cast<std::size_t>(track - 1);
        if (seen[index]) {
            return Fail(track == 3 ? "more than three tracks in one swipe"
                                   : "track " + std::to_string(track) + " appears twice in one swipe");
        }
        seen[index] = true;
        const codec::TrackFormat& f = *codec::FormatOf(static_cast<codec::Track>(track), start->charset);
        TrackReading& out = result.tracks[index];
        const std::size_t end = text.find('?', pos + 1);
        const std::string_view rest = text.substr(pos + 1, end == std::string_view::npos ? end : end - pos - 1);
        const std::size_t cutAt = FrameCut(rest, track, start->charset);
        if (cutAt != std::string_view::npos) {
            // A new frame began before this track ended: nothing after the
            // cut is taken, since it belongs to another frame.
            Record(f, rest.substr(0, cutAt), true, out, pos + 1, untyped);
            break;
        }
        if (const std::size_t k = rest.find(kUntypedKey);
            end == std::string_view::npos && k != std::string_view::npos) {
            // A key the layout set does not type where the end sentinel
            // should come says more than the sentinel missing: the same
            // layout likely turned the sentinel into something else.
            Record(f, rest.substr(0, k + 1), false, out, pos + 1, untyped);
            break;
        }
        if (end == std::string_view::npos) {
            out.charset = codec::CharsetOf(f);
            out.error = OPOS_EMSR_END;
            out.reason = "track " + std::to_string(track) +
                         (cut ? ": another swipe began after " + std::to_string(rest.size()) +
                                    " characters, before this track's end sentinel: the reader sent part of a swipe "
                                    "and then another one"
                              : std::string(": the text ends without its end sentinel '?'"));
            break;
        }
        Record(f, rest, false, out, pos + 1, untyped);
        pos = end + 1;
    }
    if (!seen[0] && !seen[1] && !seen[2]) {
        return Fail("the swipe holds no track");
    }
    return result;
}

void ReportSwipe(const SwipeReading& swipe, MsrServiceListener& listener) { listener.OnSwipe(swipe); }

}  // namespace opos
