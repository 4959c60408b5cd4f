// libFuzzer target for the swipe text that serial and keyboard-wedge readers
// send: arbitrary bytes go through the swipe assembler with each terminator.
// Every swipe is either a card whose tracks decode cleanly (or, for a track
// sent as "E", with an LRC error; for a track cut off by a new frame,
// with an end sentinel error) or a failure with a reason and no tracks. A
// clean track never holds a character that starts a track: no cut-off frame
// is glued into data.
#include "codec/track_codec.h"
#include "readers/swipe_text.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckSwipe(opos::ParseSwipeText(bytes));
    for (const auto terminator : {opos::SwipeTerminator::CR, opos::SwipeTerminator::LF, opos::SwipeTerminator::CRLF}) {
        opos::SwipeAssembler assembler(terminator);
        // Fed in two pieces, as reads split a stream anywhere.
        const std::size_t cut = size / 2;
        assembler.Feed(bytes.substr(0, cut), CheckSwipe);
        assembler.Feed(bytes.substr(cut), CheckSwipe);
        assembler.Reset();
        Check(!assembler.Pending());
    }
    return 0;
}
