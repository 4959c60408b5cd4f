// What a reader sends, as its service sees it, for a program that wants to
// watch it (the reader monitor), keep it (capture files) or print it
// (strivo-swipe --raw):
//
// - each chunk of bytes a serial reader sent, or each key event of a
//   keyboard-wedge reader, with the time it arrived;
// - where each swipe ended and why (terminator, ETX, idle gap, ...);
// - each swipe's outcome, track by track, with the error code and reason of
//   a track that failed, and whether the swipe reached the control;
// - the reader being opened and closed, going away and coming back.
//
// Every service of the library reports the opening, the connection and the
// outcomes; the serial, keyboard-wedge and replay services also report the
// chunks or keys and the swipe ends.
//
// A capture file is this activity written down: JSON lines, a header line
// first and then one line per chunk, key event or change of connection
// (CaptureWriter; the format is described in the README, "Capture files").
// Card numbers in a capture are the card's own bytes unless it is masked.
#pragma once

#include "strivo/msr/export.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace strivo::msr {

// The version of the capture format this library writes and reads; a
// capture of a later version is refused.
inline constexpr int kCaptureFormatVersion = 1;

struct ReaderActivity {
    enum class Kind {
        Opened,      // the device was opened: service, port, settings, layout
        Closed,      // the device was closed
        Connection,  // present says whether the reader is there; why says why not
        Chunk,       // bytes as read from a serial reader (or a capture)
        Key,         // one key event of a keyboard-wedge reader
        SwipeEnded,  // the framing cut a swipe: bytes holds its text, why the reason
        Outcome,     // a swipe's outcome, track by track
        Stripe,      // the stored tracks of a reader that hands them on as read (the simulated reader)
    };
    struct Track {
        bool present = false;    // the swipe held this track
        std::int32_t error = 0;  // its OPOS error code, 0 when good or absent
        std::string reason;      // why it failed
        std::size_t length = 0;  // the data characters read (no sentinels, no LRC)
    };

    Kind kind = Kind::Chunk;
    std::string logicalName;
    // When it happened: microseconds on the monotonic clock (a replay gives
    // the times of the capture, moved to the moment it began).
    std::int64_t atUs = 0;

    // Opened: the service's name, the node it reads ("" for none), its
    // settings, and the keyboard layout of a wedge reader ("us",
    // "de(nodeadkeys)"; "" for other readers).
    std::string service;
    std::string port;
    std::map<std::string, std::string> settings;
    std::string layout;

    // Chunk: the bytes. SwipeEnded: the swipe's text without its framing.
    std::string bytes;

    // Key: the evdev key code and value (1 press, 0 release, 2 repeat), its
    // name ("KEY_5") and the character it typed under the layout (0: none).
    std::uint16_t keyCode = 0;
    std::int32_t keyValue = 0;
    std::string keyName;
    char typed = 0;

    // SwipeEnded: why the swipe ended ("terminator", "ETX", "idle gap", ...).
    // Connection: why the reader is not there. Outcome: why the whole swipe
    // failed.
    std::string why;

    // Connection: whether the reader is there.
    bool present = false;

    // Stripe: each track's stored bytes (start sentinel through LRC, a byte
    // a character with its parity bit; "" for a track not recorded), and its
    // character set (0 the track's own, 1 alphanumeric, 2 numeric); tracks
    // and failed and why as for an Outcome, as the reader gave them.
    std::array<std::string, 3> stripe;
    std::array<int, 3> charsets{};

    // Outcome: tracks 1 to 3; failed when nothing could be told apart;
    // delivered when the swipe went to the control (the device claimed and
    // enabled), not when it was dropped.
    std::array<Track, 3> tracks;
    bool failed = false;
    bool delivered = false;
};

// Watches the activity of the readers of this process while it exists. The
// callback runs on the thread of the reader that reports (a reading thread,
// or the program's thread for the simulated reader), one call at a time; it
// must not make or end a watch itself. A watch made while a reader is open
// is first told its Opened and Connection.
class STRIVO_MSR_API ActivityWatch {
public:
    using Callback = std::function<void(const ReaderActivity&)>;

    // logicalName "" watches every reader.
    ActivityWatch(const std::string& logicalName, Callback callback);
    ~ActivityWatch();
    ActivityWatch(const ActivityWatch&) = delete;
    ActivityWatch& operator=(const ActivityWatch&) = delete;

private:
    std::uint64_t id_ = 0;
};

// Bytes as text with control bytes named: "<STX>%B41?<CR><LF>", "<1A>" for
// another byte outside printable ASCII.
STRIVO_MSR_API std::string DescribeBytes(const std::string& bytes);

// Bytes in hex, two lower-case digits each: "02254134".
STRIVO_MSR_API std::string HexBytes(const std::string& bytes);

// Turns the activity of one reader into the lines of a capture file (each
// without its newline): the header for Opened, a line for each Chunk, Key,
// Stripe and Connection after it, nothing for the rest. Times are microseconds since the
// header. Masked: the digits of card and licence numbers after the first
// six are written as '0' (a keyboard reader's digit keys as KEY_0 or
// KEY_KP0, a stripe's characters as '0' with their parity and LRC as they
// were good or bad), so the capture keeps its framing, lengths and timing and
// replays to the same kind of swipe without the numbers.
class STRIVO_MSR_API CaptureWriter {
public:
    explicit CaptureWriter(bool masked = false);
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    // The lines for one activity (none, one, or a header and one).
    std::vector<std::string> Lines(const ReaderActivity& activity);
    // Whether the header has been written.
    bool Started() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace strivo::msr
