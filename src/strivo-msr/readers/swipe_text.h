// A swipe as text: readers in ASCII mode (serial, USB-CDC, keyboard wedge)
// send the decoded tracks of a card, each between its sentinels, and end the
// swipe with a terminator:
//
//   %B4111111111111111^DOE/JOHN^2512101000000?;4111111111111111=2512101?<CR>
//
// Track 1 starts with '%'; the first ';' track is track 2 and a second one
// track 3; '+' and '!' also start track 3 (some readers mark it so; a reader
// that leaves track 2 out must mark track 3 so, or it is taken for track 2).
// A '%' (or '#') track after track 1 or 2 is track 3 in the alphanumeric set,
// as a driver's licence or ID card (AAMVA) carries it. A track the reader
// could not read comes as "E" between its sentinels ("%E?", ";E?", "+E?"); a
// track the card does not hold is left out.
//
// Each track stands on its own: a track whose text is longer than the track
// holds (OPOS_EMSR_END), holds a character outside its set (OPOS_E_FAILURE),
// lacks its end sentinel (OPOS_EMSR_END) or came as "E" (OPOS_EMSR_LRC, the
// check that covers the whole track) is that track's error, with the reason,
// and the other tracks are read as usual.
//
// A track whose text holds a character that starts a track ('%', ';', '+'
// or '!', none of which is ever data: each is a start sentinel, an ISO 7811
// hardware control character of track 1, or outside the numeric set) was cut
// off by a new frame, as when a reader sends part of a swipe and then a whole
// one without a terminator between them. That track is recorded as read up
// to the cut, without its end sentinel, so it is an OPOS_EMSR_END (202)
// error; the tracks before it stand, and nothing after the cut is taken: it
// belongs to another frame and is never glued into this one.
//
// Each good track is turned back into raw stripe bytes with the card codec,
// so the control's usual decoding (DecodeData, sentinels, BinaryConversion,
// parsing) applies to it as to any other reader's data.
#pragma once

#include "strivo/msr/msr_service.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opos {

// What ends a swipe.
//   CR   (the default) a CR or a LF; empty swipes are ignored, so readers
//        ending with CR, LF or CR LF all work.
//   LF   a LF; a CR is ignored wherever it comes.
//   CRLF a CR followed by a LF; a lone CR or LF is a bad character.
enum class SwipeTerminator { CR, LF, CRLF };

// Reads "CR", "LF" or "CRLF" (any case). False for anything else.
bool ParseSwipeTerminator(std::string_view text, SwipeTerminator& out);

// A byte that stands in a swipe's text for something the reader typed that
// no track holds and that no byte shows, told in words instead: a key of a
// keyboard-wedge reader that typed no character under the layout set, or a
// character such as 'ö'. The track it falls in fails as for any character
// it cannot hold, and its reason gives the words where it would name the
// byte.
inline constexpr char kUntypedKey = '\x1A';

// The words of the kUntypedKey bytes of a swipe's text, by their position
// in it (0 for the first byte).
using UntypedKeys = std::vector<std::pair<std::size_t, std::string>>;

// Parses the text of one swipe (without its terminator), track by track.
// The swipe fails as a whole, with a specific reason, only for a byte
// outside any track, a track given twice, more than three tracks, or no
// track at all. Never throws.
SwipeReading ParseSwipeText(std::string_view text, const UntypedKeys& untyped = {});

// Cuts a stream of bytes into swipes at the terminator and parses each one.
// A swipe longer than kMaxSwipeBytes is reported as failed at once and the
// bytes up to the next terminator are dropped.
class SwipeAssembler {
public:
    static constexpr std::size_t kMaxSwipeBytes = 1024;
    using Sink = std::function<void(const SwipeReading&)>;

    explicit SwipeAssembler(SwipeTerminator terminator = SwipeTerminator::CR) : terminator_(terminator) {}

    // Takes the next bytes; calls sink for every swipe they complete.
    void Feed(std::string_view bytes, const Sink& sink);
    // Takes a kUntypedKey byte told in words (see kUntypedKey).
    void FeedUntyped(std::string what, const Sink& sink);
    // Drops a swipe begun but not ended.
    void Reset();
    // True when a swipe has begun and not ended.
    bool Pending() const { return !buffer_.empty() || overflowed_ || sawCr_; }

private:
    void Append(char ch, const Sink& sink);
    void End(const Sink& sink);

    SwipeTerminator terminator_;
    std::string buffer_;
    bool overflowed_ = false;  // dropping bytes until the next terminator
    bool sawCr_ = false;       // CRLF: the last byte was a CR
    UntypedKeys untyped_;      // the words of the kUntypedKey bytes in buffer_
    std::string untypedWhat_;  // the words of the kUntypedKey byte being fed
};

// Hands a swipe to the listener (OnSwipe).
void ReportSwipe(const SwipeReading& swipe, MsrServiceListener& listener);

}  // namespace opos
