// Character sets of the magnetic stripe tracks (ISO 7811): which characters a
// track can hold, how a character is stored on the stripe (data bits plus an
// odd parity bit) and how long a track may be.
//
// Only the three ISO tracks have a format here. Track 4 of the device model
// is the JIS-II track of Japanese cards (7-bit characters, a layout of its
// own); no reader of this project records it and every service reports
// CapJISTwo false, so the control leaves Track4Data empty (the device model's
// "track not accessible").
#pragma once

#include "strivo/msr/msr_service.h"

#include <cstddef>
#include <cstdint>

namespace opos::codec {

enum class Track { T1 = 1, T2 = 2, T3 = 3 };

// One track's character set and bounds. A stored character ("raw" byte) is the
// character's code in the low data bits with the odd parity bit just above
// them; every higher bit is zero.
struct TrackFormat {
    Track track;
    unsigned dataBits;          // 6 for track 1, 4 for the others
    std::uint8_t dataMask;      // 0x3F or 0x0F
    std::uint8_t parityBit;     // 0x40 or 0x10
    char firstChar;             // character of code 0: ' ' or '0'
    char startSentinel;         // '%' or ';'
    char endSentinel;           // '?'
    char fieldSeparator;        // '^' or '='
    std::size_t maxCharacters;  // whole track: start sentinel, data, end sentinel, LRC

    // Data characters that fit between the sentinels.
    std::size_t MaxDataLength() const { return maxCharacters - 3; }
    // True when the track's character set holds ch.
    bool HasChar(char ch) const;
    // The stored form of ch (code plus parity); ch must be in the set.
    std::uint8_t ToRaw(char ch) const;
    // The code with its odd parity bit added; bits above the data bits are dropped.
    std::uint8_t WithParity(std::uint8_t code) const;
    // True when raw has no bits above the parity bit and an odd number of ones.
    bool IsValidRaw(std::uint8_t raw) const;
    // The character whose code is in raw's data bits (parity ignored).
    char ToChar(std::uint8_t raw) const;
    std::uint8_t CodeOf(char ch) const { return static_cast<std::uint8_t>(ch - firstChar); }
};

// The format of a track, or nullptr for a value outside Track's three tracks.
const TrackFormat* FormatOf(Track t);
// The format of a track in a character set: track 3 in the alphanumeric set
// is the one of a driver's licence (AAMVA: 7-bit characters as on track 1,
// start sentinel '%', up to 79 characters); track 1 has only its own set and
// track 2 only the numeric one (nullptr for those and for an unknown track).
const TrackFormat* FormatOf(Track t, TrackCharset charset);
// The character set a format is in.
TrackCharset CharsetOf(const TrackFormat& f);

}  // namespace opos::codec
