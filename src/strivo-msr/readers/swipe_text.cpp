// Parsing of a swipe's text into raw tracks, and cutting a byte stream into
// swipes.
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

// Characters that start a frame: '%' (track 1, or track 3 of a licence),
// ';' (track 2, or 3), '+' and '!' (track 3), '#' (some readers' mark of a
// licence's track 3).
bool IsStart(char ch) { return ch == '%' || ch == ';' || ch == '+' || ch == '!' || ch == '#'; }

// Where a track's text shows that a new frame began before the track ended:
// the first character that starts a track and is never data on it. On
// track 1 '%' is the start sentinel and ';', '+' and '!' are ISO 7811
// hardware control characters; on tracks 2 and 3 ';' is the start sentinel
// and the others are outside the set. A licence's alphanumeric track 3 may
// carry '+' and '!' as data, so there only '%' and ';' cut; '#' is data on
// the alphanumeric tracks (an address "APT #5") and cuts nothing. npos when
// there is none.
std::size_t FrameCut(std::string_view body, int track, TrackCharset charset)
{
    const bool licenceTrack3 = track == 3 && charset == TrackCharset::Alphanumeric;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char ch = body[i];
        if (ch == '%' || ch == ';' || (!licenceTrack3 && (ch == '+' || ch == '!'))) {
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

bool ParseSwipeTerminator(std::string_view text, SwipeTerminator& out)
{
    std::string upper(text);
    for (char& ch : upper) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    if (upper == "CR") {
        out = SwipeTerminator::CR;
    } else if (upper == "LF") {
        out = SwipeTerminator::LF;
    } else if (upper == "CRLF") {
        out = SwipeTerminator::CRLF;
    } else {
        return false;
    }
    return true;
}

SwipeReading ParseSwipeText(std::string_view text, const UntypedKeys& untyped)
{
    SwipeReading result;
    std::array<bool, 3> seen{};
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char start = text[pos];
        if (const std::string* what = Words(untyped, pos)) {
            return Fail("at position " + std::to_string(pos + 1) +
                        ", where a track should start with '%', ';' or '+', " + *what);
        }
        if (!IsStart(start)) {
            return Fail("unexpected " + Describe(start) + " at position " + std::to_string(pos + 1) +
                        " outside a track; a track starts with '%', ';' or '+'");
        }
        // '%' is track 1, and after track 1 or 2 the alphanumeric track 3
        // of a licence; ';' is track 2, then track 3.
        int track = 3;
        auto charset = TrackCharset::Numeric;
        if (start == '%' || start == '#') {
            charset = TrackCharset::Alphanumeric;
            track = start == '%' && !seen[0] && !seen[1] && !seen[2] ? 1 : 3;
        } else if (start == ';') {
            track = seen[1] || seen[2] ? 3 : 2;
        }
        const auto index = static_cast<std::size_t>(track - 1);
        if (seen[index]) {
            return Fail(track == 3 ? "more than three tracks in one swipe"
                                   : "track " + std::to_string(track) + " appears twice in one swipe");
        }
        seen[index] = true;
        const codec::TrackFormat& f = *codec::FormatOf(static_cast<codec::Track>(track), charset);
        TrackReading& out = result.tracks[index];
        const std::size_t end = text.find('?', pos + 1);
        const std::string_view rest = text.substr(pos + 1, end == std::string_view::npos ? end : end - pos - 1);
        const std::size_t cut = FrameCut(rest, track, charset);
        if (cut != std::string_view::npos) {
            // A new frame began before this track ended: nothing after the
            // cut is taken, since it belongs to another frame.
            Record(f, rest.substr(0, cut), true, out, pos + 1, untyped);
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
            out.reason = "track " + std::to_string(track) + ": the text ends without its end sentinel '?'";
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

void SwipeAssembler::Feed(std::string_view bytes, const Sink& sink)
{
    for (const char ch : bytes) {
        switch (terminator_) {
        case SwipeTerminator::CR:
            if (ch == '\r' || ch == '\n') {
                End(sink);
                continue;
            }
            break;
        case SwipeTerminator::LF:
            if (ch == '\r') {
                continue;
            }
            if (ch == '\n') {
                End(sink);
                continue;
            }
            break;
        case SwipeTerminator::CRLF:
            if (sawCr_) {
                sawCr_ = false;
                if (ch == '\n') {
                    End(sink);
                    continue;
                }
                Append('\r', sink);
            }
            if (ch == '\r') {
                sawCr_ = true;
                continue;
            }
            break;
        }
        Append(ch, sink);
    }
}

void SwipeAssembler::FeedUntyped(std::string what, const Sink& sink)
{
    untypedWhat_ = std::move(what);
    Feed(std::string_view(&kUntypedKey, 1), sink);
    untypedWhat_.clear();
}

void SwipeAssembler::Reset()
{
    buffer_.clear();
    untyped_.clear();
    overflowed_ = false;
    sawCr_ = false;
}

void SwipeAssembler::Append(char ch, const Sink& sink)
{
    if (overflowed_) {
        return;
    }
    if (buffer_.size() >= kMaxSwipeBytes) {
        buffer_.clear();
        untyped_.clear();
        overflowed_ = true;
        sink(Fail("more than " + std::to_string(kMaxSwipeBytes) +
                  " bytes without a terminator (is the reader's terminator setting right?); the rest up to the next "
                  "terminator is dropped"));
        return;
    }
    if (ch == kUntypedKey && !untypedWhat_.empty()) {
        untyped_.emplace_back(buffer_.size(), std::move(untypedWhat_));
        untypedWhat_.clear();
    }
    buffer_.push_back(ch);
}

void SwipeAssembler::End(const Sink& sink)
{
    const bool wasOverflowed = overflowed_;
    std::string text;
    text.swap(buffer_);
    UntypedKeys untyped;
    untyped.swap(untyped_);
    Reset();
    if (wasOverflowed || text.empty()) {
        return;  // already reported, or an empty line between swipes
    }
    sink(ParseSwipeText(text, untyped));
}

void ReportSwipe(const SwipeReading& swipe, MsrServiceListener& listener) { listener.OnSwipe(swipe); }

}  // namespace opos
