// libFuzzer target for what serial and keyboard-wedge readers send: the
// swipe text on its own, and arbitrary bytes through the framer with every
// framing setting, cut into reads with pauses between them that the input
// chooses (short, just under and just over the idle gap, long).
//
// Every swipe is either a card whose tracks decode cleanly (or, for a track
// sent as "E", with an LRC error; for a track cut off by a new frame, with
// an end sentinel error) or a failure with a reason and no tracks. A clean
// track never holds a character that starts a track: no cut-off frame is
// glued into data. The framer keeps no more than its bound, hands on no
// swipe longer than it, ends everything once the gap has passed, and keeps
// nothing after a reset. A 0x1A byte is fed as a key told in words, whose
// words stay with their byte wherever the framer cuts.
#include "codec/track_codec.h"
#include "readers/swipe_framer.h"
#include "readers/swipe_text.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// What any text must give: a failed swipe with its reason, or tracks each
// recorded cleanly in its own character set or failed with a code and a
// reason, never both.
void CheckSwipe(const opos::SwipeReading& swipe)
{
    if (swipe.failed) {
        Check(!swipe.reason.empty());
        return;
    }
    bool any = false;
    for (std::size_t t = 0; t < 3; ++t) {
        const opos::TrackReading& track = swipe.tracks[t];
        any = any || !track.raw.empty() || track.error != 0;
        if (track.error != 0) {
            Check(track.raw.empty() && !track.reason.empty());
            continue;
        }
        Check(track.reason.empty());
        const auto* format = opos::codec::FormatOf(static_cast<opos::codec::Track>(t + 1), track.charset);
        Check(format != nullptr);
        const auto decoded = opos::codec::DecodeTrack(*format, track.raw);
        Check(decoded.error == opos::codec::TrackError::None);
        Check(decoded.data.find_first_of(t == 2 && track.charset == opos::TrackCharset::Alphanumeric ? "%;" : "%;+!") ==
              std::string::npos);
    }
    Check(swipe.tracks[3].raw.empty() && swipe.tracks[3].error == 0);
    Check(any);
}

void CheckFramed(const opos::FramedSwipe& framed, const opos::FramingSettings& settings)
{
    Check(framed.text.size() <= opos::SwipeFramer::kMaxSwipeBytes);
    Check(framed.end != opos::SwipeEnd::Overflow || framed.text.empty());
    // The framing never reaches the text: STX and ETX, and the terminator
    // where the setting takes it as one.
    Check(framed.text.find_first_of(std::string_view("\x02\x03", 2)) == std::string::npos);
    if (settings.terminator != opos::SwipeTerminator::CRLF) {
        Check(framed.text.find_first_of("\r\n") == std::string::npos);
    }
    // The words of keys that typed nothing stay with their bytes.
    std::size_t last = 0;
    for (const auto& [pos, what] : framed.untyped) {
        Check(pos < framed.text.size() && framed.text[pos] == opos::kUntypedKey && !what.empty());
        Check(pos >= last);
        last = pos + 1;
    }
    CheckSwipe(opos::ReadFramedSwipe(framed));
}

// Feeds bytes as a keyboard reader's input would: a kUntypedKey byte is a
// key told in words, as the wedge reader feeds one.
void FeedKeys(opos::SwipeFramer& framer, std::string_view bytes, opos::SwipeFramer::Clock::time_point at,
              const opos::SwipeFramer::Sink& sink)
{
    for (std::size_t k = bytes.find(opos::kUntypedKey); k != std::string_view::npos;
         k = bytes.find(opos::kUntypedKey)) {
        framer.Feed(bytes.substr(0, k), at, sink);
        framer.FeedUntyped("key " + std::to_string(k), at, sink);
        bytes.remove_prefix(k + 1);
    }
    framer.Feed(bytes, at, sink);
}

// Every framing: each terminator, with and without waiting for a track
// after it, each check byte setting, with and without a preamble and a
// postamble (which share a character, as some readers' do).
opos::FramingSettings Settings(std::uint8_t pick)
{
    constexpr std::array terminators = {opos::SwipeTerminator::CR, opos::SwipeTerminator::LF,
                                        opos::SwipeTerminator::CRLF, opos::SwipeTerminator::None};
    constexpr std::array checks = {opos::CheckByte::Auto, opos::CheckByte::Yes, opos::CheckByte::No};
    opos::FramingSettings s;
    s.terminator = terminators[pick % 4];
    s.trackTerminator = (pick / 4) % 2 == 0 ? opos::TrackTerminator::Auto : opos::TrackTerminator::No;
    s.lrcAfterEtx = checks[(pick / 8) % 3];
    if ((pick / 24) % 2 == 1) {
        s.preamble = ">>";
        s.postamble = "<*";
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckSwipe(opos::ParseSwipeText(bytes));
    CheckSwipe(opos::ParseSwipeText(bytes, true));
    if (size < 2) {
        return 0;
    }

    // The first byte picks the framing, the second how reads are cut and
    // how far apart they come; the rest is the stream.
    const opos::FramingSettings settings = Settings(data[0]);
    const std::uint8_t timing = data[1];
    const std::string_view stream = bytes.substr(2);
    using Clock = opos::SwipeFramer::Clock;
    constexpr auto gap = opos::SwipeFramer::kIdleGap;
    const std::array<Clock::duration, 4> pauses = {std::chrono::milliseconds(1), gap - std::chrono::milliseconds(1),
                                                   gap, gap * 5};

    opos::SwipeFramer framer(settings);
    const auto sink = [&](const opos::FramedSwipe& framed) { CheckFramed(framed, settings); };
    Clock::time_point now{};
    // A read ends at a byte whose low bits match the timing byte's; the byte
    // after it picks the pause (so the stream itself chooses where reads are
    // cut and how far apart they come). Timing 0 feeds it all at once.
    std::size_t from = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(stream[i]);
        const bool cut = timing != 0 && (byte & 0x0F) == (timing & 0x0F);
        if (cut || i + 1 == stream.size()) {
            FeedKeys(framer, stream.substr(from, i + 1 - from), now, sink);
            from = i + 1;
            const std::size_t which = (i + 1 < stream.size() ? static_cast<std::uint8_t>(stream[i + 1]) : byte) >> 6;
            now += pauses[which];
            if ((timing & 0x10) != 0) {
                framer.Idle(now, sink);  // the reading thread woke at its deadline
            }
        }
    }
    // Everything ends once the gap has passed.
    if (const auto deadline = framer.Deadline()) {
        Check(*deadline <= now + gap);
        framer.Idle(*deadline, sink);
    }
    Check(!framer.Pending());
    Check(!framer.Deadline().has_value());

    // The same stream with a reset part way through leaves nothing behind.
    opos::SwipeFramer again(settings);
    FeedKeys(again, stream.substr(0, stream.size() / 2), Clock::time_point{}, sink);
    again.Reset();
    Check(!again.Pending());
    FeedKeys(again, stream.substr(stream.size() / 2), Clock::time_point{}, sink);
    return 0;
}
