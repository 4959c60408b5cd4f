// Cutting a reader's byte stream into swipes: STX/ETX frames with or
// without a check byte, terminators after the swipe or after each track,
// preamble and postamble, and the idle gap.
#include "readers/swipe_framer.h"

#include <cstring>
#include <utility>

namespace opos {

namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return out;
}

// A preamble or postamble may hold printable characters, but none that
// marks a track: the framer tells them from the tracks by that.
bool GoodAmble(const std::string& text)
{
    if (text.size() > kMaxAmbleLength) {
        return false;
    }
    for (const char ch : text) {
        if (ch < 0x20 || ch > 0x7E || std::strchr("%;+!#?", ch) != nullptr) {
            return false;
        }
    }
    return true;
}

// A byte that ends what came after ETX: the check byte before it stood
// alone.
bool EndsCheckByte(char ch) { return ch == kStx || ch == kEtx || ch == '\r' || ch == '\n'; }

}  // namespace

const char* const kFramingSettingNames = "Terminator, TrackTerminator, LrcAfterEtx, Preamble and Postamble";

bool ParseFramingSetting(const std::string& key, const std::string& value, FramingSettings& out, std::string& why)
{
    const std::string upper = Upper(value);
    if (key == "Terminator") {
        if (upper == "CR") {
            out.terminator = SwipeTerminator::CR;
        } else if (upper == "LF") {
            out.terminator = SwipeTerminator::LF;
        } else if (upper == "CRLF") {
            out.terminator = SwipeTerminator::CRLF;
        } else if (upper == "NONE") {
            out.terminator = SwipeTerminator::None;
        } else {
            why = "Terminator \"" + value + "\" must be CR, LF, CRLF or None";
        }
    } else if (key == "TrackTerminator") {
        if (upper == "AUTO" || upper == "YES") {
            out.trackTerminator = TrackTerminator::Auto;
        } else if (upper == "NO") {
            out.trackTerminator = TrackTerminator::No;
        } else {
            why = "TrackTerminator \"" + value + "\" must be Auto, Yes or No";
        }
    } else if (key == "LrcAfterEtx") {
        if (upper == "AUTO") {
            out.lrcAfterEtx = CheckByte::Auto;
        } else if (upper == "YES") {
            out.lrcAfterEtx = CheckByte::Yes;
        } else if (upper == "NO") {
            out.lrcAfterEtx = CheckByte::No;
        } else {
            why = "LrcAfterEtx \"" + value + "\" must be Auto, Yes or No";
        }
    } else if (key == "Preamble" || key == "Postamble") {
        if (!GoodAmble(value)) {
            why = key + " \"" + value + "\" must be at most " + std::to_string(kMaxAmbleLength) +
                  " printable characters, none of them % ; + ! # or ? (which mark tracks)";
        } else {
            (key == "Preamble" ? out.preamble : out.postamble) = value;
        }
    } else {
        return false;
    }
    return true;
}

const char* SwipeEndName(SwipeEnd end)
{
    switch (end) {
    case SwipeEnd::Terminator:
        return "terminator";
    case SwipeEnd::Etx:
        return "ETX";
    case SwipeEnd::Postamble:
        return "postamble";
    case SwipeEnd::IdleGap:
        return "idle gap";
    case SwipeEnd::NewFrame:
        return "new frame";
    case SwipeEnd::Overflow:
        return "too long";
    }
    return "?";
}

SwipeReading ReadFramedSwipe(const FramedSwipe& swipe)
{
    if (swipe.end == SwipeEnd::Overflow) {
        SwipeReading r;
        r.failed = true;
        r.reason = "more than " + std::to_string(SwipeFramer::kMaxSwipeBytes) +
                   " bytes without an end (is the reader's Terminator setting right?); the rest up to the next "
                   "terminator, ETX or pause is dropped";
        return r;
    }
    return ParseSwipeText(swipe.text, swipe.end == SwipeEnd::NewFrame, swipe.untyped);
}

SwipeFramer::SwipeFramer(FramingSettings settings) : settings_(std::move(settings)) {}

void SwipeFramer::Feed(std::string_view bytes, Clock::time_point at, const Sink& sink)
{
    if (last_ && at - *last_ >= kIdleGap) {
        GapPassed(sink);
    }
    if (!last_ || at > *last_) {
        last_ = at;
    }
    for (const char ch : bytes) {
        Take(ch, sink);
    }
}

void SwipeFramer::FeedUntyped(std::string what, Clock::time_point at, const Sink& sink)
{
    untypedWhat_ = std::move(what);
    Feed(std::string_view(&kUntypedKey, 1), at, sink);
    untypedWhat_.clear();
}

void SwipeFramer::Idle(Clock::time_point now, const Sink& sink)
{
    const std::optional<Clock::time_point> deadline = Deadline();
    if (deadline && now >= *deadline) {
        GapPassed(sink);
    }
}

std::optional<SwipeFramer::Clock::time_point> SwipeFramer::Deadline() const
{
    if (!last_ || !Pending()) {
        return std::nullopt;
    }
    return *last_ + kIdleGap;
}

bool SwipeFramer::Pending() const
{
    return !text_.empty() || content_ || held_ || overflow_ || inFrame_ || sawCr_ || afterEtx_ || check_.has_value();
}

void SwipeFramer::Reset()
{
    ClearSwipe();
    overflow_ = false;
    inFrame_ = false;
    sawCr_ = false;
    afterEtx_ = false;
    check_.reset();
}

void SwipeFramer::ClearSwipe()
{
    text_.clear();
    untyped_.clear();
    content_ = false;
    held_ = false;
    wellFormed_ = true;
    inTrack_ = false;
    track_ = 0;
    charset_ = TrackCharset::Numeric;
    seen_ = {};
    trackEnd_ = 0;
    track3At_ = std::string::npos;
    track3AfterTerminator_ = false;
}

void SwipeFramer::GapPassed(const Sink& sink)
{
    // A check byte that nothing followed stood alone.
    check_.reset();
    afterEtx_ = false;
    if (sawCr_) {
        // CRLF: a CR that no LF followed is a byte of the swipe (and makes
        // it fail), unless the swipe has ended already.
        sawCr_ = false;
        if (!held_ && !overflow_ && (!text_.empty() || content_)) {
            Append('\r', sink);
        }
    }
    if (overflow_) {
        overflow_ = false;  // reported when it began
    } else {
        EndSwipe(held_ ? SwipeEnd::Terminator : SwipeEnd::IdleGap, sink);
    }
    inFrame_ = false;
}

void SwipeFramer::EndSwipe(std::size_t n, SwipeEnd end, const Sink& sink)
{
    std::string text = text_.substr(0, n);
    UntypedKeys untyped;
    for (auto& key : untyped_) {
        if (key.first < n) {
            untyped.push_back(std::move(key));
        }
    }
    const bool any = !text.empty() || content_;
    ClearSwipe();
    if (any) {
        sink(FramedSwipe{std::move(text), end, std::move(untyped)});
    }
}

void SwipeFramer::Take(char ch, const Sink& sink)
{
    if (afterEtx_) {
        afterEtx_ = false;
        if (settings_.lrcAfterEtx == CheckByte::Yes) {
            return;
        }
        if (settings_.lrcAfterEtx == CheckByte::Auto && !EndsCheckByte(ch)) {
            check_ = ch;  // the check byte, or the first byte of what follows
            return;
        }
    }
    if (check_) {
        const char kept = *check_;
        check_.reset();
        if (!EndsCheckByte(ch)) {
            Take(kept, sink);  // more follows it: it was no check byte
        }
    }
    if (sawCr_ && ch != '\n') {
        sawCr_ = false;
        if (!held_) {
            Append('\r', sink);  // CRLF: a lone CR is a byte of the swipe
        }
    }
    if (ch == kStx) {
        if (overflow_) {
            overflow_ = false;
        } else {
            EndSwipe(held_ ? SwipeEnd::Terminator : SwipeEnd::NewFrame, sink);
        }
        inFrame_ = true;
        return;
    }
    if (ch == kEtx) {
        if (overflow_) {
            overflow_ = false;
        } else {
            EndSwipe(SwipeEnd::Etx, sink);
        }
        inFrame_ = false;
        afterEtx_ = true;
        return;
    }
    if (ch == '\r' || ch == '\n') {
        // Inside an STX/ETX frame too: a terminator there ("<STX>...<CR><ETX>")
        // holds the swipe, and the ETX right after it ends it.
        switch (settings_.terminator) {
        case SwipeTerminator::CR:
            TakeTerminator(sink);
            return;
        case SwipeTerminator::LF:
            if (ch == '\n') {
                TakeTerminator(sink);
            }
            return;
        case SwipeTerminator::CRLF:
            if (ch == '\r') {
                sawCr_ = true;
                return;
            }
            if (sawCr_) {
                sawCr_ = false;
                TakeTerminator(sink);
                return;
            }
            break;  // a lone LF is a byte of the swipe
        case SwipeTerminator::None:
            return;
        }
    }
    Append(ch, sink);
}

bool SwipeFramer::CanContinue() const
{
    // Only a swipe of whole tracks continues, and only with a track that
    // can follow them: none follows track 3, unless it was a '%' track that
    // may turn out to be the next swipe's track 1.
    const bool any = seen_[0] || seen_[1] || seen_[2];
    return wellFormed_ && !inTrack_ && any && (!seen_[2] || track3At_ != std::string::npos);
}

void SwipeFramer::TakeTerminator(const Sink& sink)
{
    if (overflow_) {
        overflow_ = false;
        return;
    }
    if (held_ || (text_.empty() && !content_)) {
        return;  // an empty line
    }
    if (inFrame_) {
        // In a frame the ETX that follows ends the swipe ("...?<CR><ETX>"),
        // unless the next track continues it first.
        held_ = true;
        return;
    }
    if (settings_.trackTerminator == TrackTerminator::No || !CanContinue()) {
        EndSwipe(SwipeEnd::Terminator, sink);
        return;
    }
    held_ = true;
}

void SwipeFramer::Append(char ch, const Sink& sink)
{
    bool afterTerminator = false;
    if (held_) {
        held_ = false;
        const std::optional<TrackStart> start = StartOfTrack(ch, seen_);
        const bool tracks = wellFormed_ && !inTrack_ && (seen_[0] || seen_[1] || seen_[2]);
        if (start && tracks && !seen_[static_cast<std::size_t>(start->track - 1)]) {
            afterTerminator = true;  // the next track of the same swipe
        } else if (start && tracks && track3At_ != std::string::npos) {
            SplitAtTrack3(sink);
        } else {
            EndSwipe(SwipeEnd::Terminator, sink);
        }
    }
    if (overflow_) {
        return;
    }
    AppendTrackByte(ch, afterTerminator, sink);
}

void SwipeFramer::Push(char ch, const Sink& sink)
{
    if (text_.size() >= kMaxSwipeBytes) {
        ClearSwipe();
        overflow_ = true;
        sink(FramedSwipe{{}, SwipeEnd::Overflow, {}});
        return;
    }
    if (ch == kUntypedKey && !untypedWhat_.empty()) {
        untyped_.emplace_back(text_.size(), std::move(untypedWhat_));
        untypedWhat_.clear();
    }
    text_.push_back(ch);
}

void SwipeFramer::AppendTrackByte(char ch, bool afterTerminator, const Sink& sink)
{
    for (;;) {
        if (inTrack_) {
            if (ch == '?') {
                inTrack_ = false;
                Push(ch, sink);
                trackEnd_ = text_.size();
                return;
            }
            if (!CutsTrack(ch, track_, charset_)) {
                Push(ch, sink);
                return;
            }
            // The track was cut off by the start of another swipe.
            EndSwipe(SwipeEnd::NewFrame, sink);
            continue;
        }
        const std::optional<TrackStart> start = StartOfTrack(ch, seen_);
        if (!start) {
            wellFormed_ = false;  // a byte outside any track: the swipe will fail with it
            Push(ch, sink);
            EndAtAmble(sink);
            return;
        }
        const auto index = static_cast<std::size_t>(start->track - 1);
        if (seen_[index]) {
            // A track that cannot follow the ones read: the next swipe.
            if (track3At_ != std::string::npos) {
                SplitAtTrack3(sink);
            } else {
                EndSwipe(SwipeEnd::NewFrame, sink);
            }
            continue;
        }
        if (start->track == 3 && ch == '%') {
            track3At_ = text_.size();
            track3AfterTerminator_ = afterTerminator;
        }
        seen_[index] = true;
        inTrack_ = true;
        track_ = start->track;
        charset_ = start->charset;
        Push(ch, sink);
        return;
    }
}

void SwipeFramer::EndAtAmble(const Sink& sink)
{
    // Both are looked for only in the text after the last track.
    const std::size_t run = text_.size() - trackEnd_;
    const auto endsWith = [&](const std::string& amble) {
        return !amble.empty() && run >= amble.size() &&
               text_.compare(text_.size() - amble.size(), amble.size(), amble) == 0;
    };
    if (endsWith(settings_.postamble)) {
        // The postamble ends the swipe; one that comes after the
        // terminator ends a swipe with nothing in it, which is dropped.
        EndSwipe(text_.size() - settings_.postamble.size(), SwipeEnd::Postamble, sink);
    } else if (endsWith(settings_.preamble)) {
        // The preamble begins a swipe: what came before it is another one.
        EndSwipe(text_.size() - settings_.preamble.size(), SwipeEnd::NewFrame, sink);
        content_ = true;
    }
}

void SwipeFramer::SplitAtTrack3(const Sink& sink)
{
    // A licence's track 3 is its last track; a '%' track followed by more
    // tracks was the first track of the next swipe.
    const std::size_t at = track3At_;
    const SwipeEnd end = track3AfterTerminator_ ? SwipeEnd::Terminator : SwipeEnd::NewFrame;
    const std::string rest = text_.substr(at);
    UntypedKeys restUntyped;
    for (const auto& [pos, what] : untyped_) {
        if (pos >= at) {
            restUntyped.emplace_back(pos - at, what);
        }
    }
    EndSwipe(at, end, sink);
    // The words of the byte being fed, if it is one, wait for it to be
    // kept after the bytes replayed here.
    std::string feeding = std::move(untypedWhat_);
    auto key = restUntyped.begin();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        untypedWhat_.clear();
        if (key != restUntyped.end() && key->first == i) {
            untypedWhat_ = std::move(key->second);
            ++key;
        }
        AppendTrackByte(rest[i], false, sink);
    }
    untypedWhat_ = std::move(feeding);
}

}  // namespace opos
