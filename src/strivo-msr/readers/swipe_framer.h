// Cutting the byte stream of a reader in ASCII mode (serial, USB-CDC,
// keyboard wedge) into swipes. Readers frame a swipe in several ways, chosen
// on their configuration sheets:
//
//   STX (0x02) before and ETX (0x03) after the swipe, some with a check byte
//   (LRC or BCC) after the ETX:        <STX>%...?;...?<ETX>[check]
//   a terminator after the swipe:      %...?;...?<CR>   (or LF, or CR LF)
//   a terminator after each track:     %...?<CR>;...?<CR>
//   no terminator at all:              %...?;...?       (then a pause)
//   a preamble and a postamble text:   >>%...?;...?<CR><<
//
// and combinations of these ("<STX>%...?;...?<CR><ETX>"). The framer takes
// the bytes with the time they arrived and hands on each swipe's text
// (without its framing) with the reason it ended. It reads no clock and
// starts no thread: the caller passes the time in and calls Idle when
// Deadline() has passed without data, so that a swipe ended only by a pause
// is handed on without waiting for the next one.
//
// What ends a swipe:
// - ETX, or STX (which begins a new frame);
// - the terminator, unless the next track of the same swipe follows at once
//   (see TrackTerminator), or inside a frame, where ETX follows it;
// - the postamble;
// - an idle gap of kIdleGap with no byte;
// - a new swipe in the stream: a start sentinel inside a track that has not
//   ended (the track was cut off), a track that cannot follow the ones the
//   swipe holds (a fourth track), or the preamble after a track;
// - more than kMaxSwipeBytes bytes (reported once; the rest up to the next
//   terminator, ETX, STX or pause is dropped).
//
// A '%' track after track 2 is a licence's track 3 (AAMVA), but when a
// further track follows it, it was the first track of the next swipe (as
// two bank cards "%...?;...?" sent back to back): the swipe is split there.
#pragma once

#include "readers/swipe_text.h"
#include "strivo/msr/msr_service.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace opos {

// What ends a swipe (Terminator setting).
//   CR   (the default) a CR, a LF or a CR LF; empty lines are ignored.
//   LF   a LF; a CR is ignored wherever it comes.
//   CRLF a CR followed by a LF; a lone CR or LF is a bad byte of the swipe.
//   None no terminator: a pause (or ETX, or a new swipe) ends the swipe, and
//        CR and LF are ignored.
enum class SwipeTerminator { CR, LF, CRLF, None };

// Whether the reader may send the terminator after each track
// (TrackTerminator setting).
//   Auto (the default; Yes is the same) a terminator followed, before the
//        idle gap, by a track that can follow the ones read continues the
//        swipe, which is handed on when the gap has passed or a byte that
//        does not continue it arrives.
//   No   the terminator ends the swipe at once.
// Inside an STX/ETX frame the terminator never ends the swipe by itself:
// the ETX after it does.
enum class TrackTerminator { Auto, No };

// Whether the reader sends a check byte (an LRC or a BCC) after ETX
// (LrcAfterEtx setting).
//   Auto (the default) the one byte that follows ETX at once is dropped
//        when nothing but STX, a terminator, ETX or a pause follows it:
//        one byte alone is never a swipe.
//   Yes  the byte that follows ETX at once is dropped, whatever it is.
//   No   no check byte: a byte after ETX belongs to the next swipe.
enum class CheckByte { Auto, Yes, No };

// How a reader frames its swipes; the settings of a device entry.
struct FramingSettings {
    SwipeTerminator terminator = SwipeTerminator::CR;
    TrackTerminator trackTerminator = TrackTerminator::Auto;
    CheckByte lrcAfterEtx = CheckByte::Auto;
    std::string preamble;   // stripped before a swipe when it is there
    std::string postamble;  // stripped after a swipe (before or after its terminator)

    bool operator==(const FramingSettings&) const = default;
};

// The longest preamble or postamble (readers take 9 to 15 characters).
constexpr std::size_t kMaxAmbleLength = 15;

// Reads one framing setting of a device entry into out: Terminator,
// TrackTerminator, LrcAfterEtx, Preamble or Postamble. Returns false for a
// key that is none of these; for one of them with a bad value, returns true
// and sets why (naming the values it takes). Values compare without regard
// to case, except the preamble's and postamble's text.
bool ParseFramingSetting(const std::string& key, const std::string& value, FramingSettings& out, std::string& why);

// The framing settings' names, for a message that lists a service's
// settings: "Terminator, TrackTerminator, LrcAfterEtx, Preamble and
// Postamble".
extern const char* const kFramingSettingNames;

// Why a swipe ended.
enum class SwipeEnd {
    Terminator,  // CR, LF or CR LF
    Etx,         // ETX
    Postamble,   // the postamble
    IdleGap,     // no byte for kIdleGap
    NewFrame,    // STX, or the start of another swipe in the stream
    Overflow,    // more than kMaxSwipeBytes bytes
};

// The reason in words ("terminator", "ETX", "postamble", "idle gap",
// "new frame", "too long").
const char* SwipeEndName(SwipeEnd end);

// One swipe cut out of the stream: its text without the framing, and why
// it ended. An Overflow swipe has no text.
struct FramedSwipe {
    std::string text;
    SwipeEnd end = SwipeEnd::Terminator;
    UntypedKeys untyped;  // the words of the kUntypedKey bytes fed with FeedUntyped
};

// Parses a framed swipe: its tracks, or why it failed.
SwipeReading ReadFramedSwipe(const FramedSwipe& swipe);

class SwipeFramer {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(const FramedSwipe&)>;

    // The pause that ends a swipe. Inside one swipe a reader sends without
    // a pause: at 1200 baud, the slowest speed readers are set to, a
    // character takes 8.3 ms (ten bits), and a keyboard reader set to type
    // slowly for a slow host waits 50 ms between key reports (the longest
    // character delay USB keyboard readers commonly offer; every key event
    // counts, so a character typed with shift is four short waits, not one
    // long one). 200 ms is four times that, with room for a reading thread
    // that a busy machine runs late. Two swipes by a person are further
    // apart: between the end of one swipe and the end of the next the card
    // has to travel back and then across the head again, which takes a
    // person well over the gap. Swipes closer than that (a reader that
    // buffers them while it sends at a slow speed) are told apart by their
    // framing and their tracks instead.
    static constexpr std::chrono::milliseconds kIdleGap{200};
    // The longest swipe text kept: three full tracks with their sentinels
    // come to 223 characters, so this is four times the longest swipe.
    static constexpr std::size_t kMaxSwipeBytes = 1024;

    explicit SwipeFramer(FramingSettings settings = {});

    // Takes bytes that arrived at the given time; calls sink for every
    // swipe they complete (and first for one a pause before them ended).
    // Bytes that are empty mark activity only (a keyboard reader's key
    // releases): they keep a swipe open as bytes do.
    void Feed(std::string_view bytes, Clock::time_point at, const Sink& sink);
    // Takes a kUntypedKey byte told in words (see kUntypedKey): the swipe
    // it falls in carries the words with its position.
    void FeedUntyped(std::string what, Clock::time_point at, const Sink& sink);
    // Ends what is pending when the idle gap has passed by now.
    void Idle(Clock::time_point now, const Sink& sink);
    // When Idle has something to end if no byte comes first; empty when
    // nothing waits.
    std::optional<Clock::time_point> Deadline() const;
    // Drops whatever has begun (a swipe, a frame, the wait for a check
    // byte).
    void Reset();
    // True when anything has begun and not ended.
    bool Pending() const;

    const FramingSettings& settings() const { return settings_; }

private:
    void Take(char ch, const Sink& sink);
    void TakeTerminator(const Sink& sink);
    // Takes a byte of swipe text: continues a swipe held at its terminator
    // or ends it, then AppendTrackByte.
    void Append(char ch, const Sink& sink);
    // Follows the tracks: ends the swipe where the byte shows that another
    // one begins, and keeps the byte.
    void AppendTrackByte(char ch, bool afterTerminator, const Sink& sink);
    // Keeps a byte, or reports the swipe as too long.
    void Push(char ch, const Sink& sink);
    // Ends the swipe when the text after its last track ends with the
    // postamble or the preamble.
    void EndAtAmble(const Sink& sink);
    void GapPassed(const Sink& sink);
    // Hands on the first n bytes of the text (when there is a swipe) and
    // starts a new swipe with nothing.
    void EndSwipe(std::size_t n, SwipeEnd end, const Sink& sink);
    void EndSwipe(SwipeEnd end, const Sink& sink) { EndSwipe(text_.size(), end, sink); }
    // Splits the swipe at the '%' that was taken for a licence's track 3:
    // hands on what comes before it and keeps the rest as a new swipe.
    void SplitAtTrack3(const Sink& sink);
    void ClearSwipe();
    bool CanContinue() const;

    FramingSettings settings_;
    std::optional<Clock::time_point> last_;  // when the last bytes came

    // The swipe being assembled.
    std::string text_;
    UntypedKeys untyped_;      // the words of the kUntypedKey bytes in text_
    std::string untypedWhat_;  // the words of the kUntypedKey byte being fed
    bool content_ = false;     // a preamble was stripped: a swipe began even with no text
    bool held_ = false;        // ended by a terminator; the next track may continue it
    bool overflow_ = false;    // dropping bytes until a terminator, ETX, STX or pause
    bool wellFormed_ = true;   // every byte so far belongs to a track
    bool inTrack_ = false;     // after a start sentinel, before its end sentinel
    int track_ = 0;            // the track begun last
    TrackCharset charset_ = TrackCharset::Numeric;
    std::array<bool, 3> seen_{};
    std::size_t trackEnd_ = 0;                  // where the text after the last track begins
    std::size_t track3At_ = std::string::npos;  // where a '%' track 3 begins
    bool track3AfterTerminator_ = false;        // a terminator came before it

    // The framing around it.
    bool inFrame_ = false;       // after STX, before ETX
    bool sawCr_ = false;         // CRLF: the last byte was a CR
    bool afterEtx_ = false;      // the next byte may be the check byte
    std::optional<char> check_;  // Auto: the byte after ETX, kept until it is known to be alone
};

}  // namespace opos
