// A swipe as text: readers in ASCII mode (serial, USB-CDC, keyboard wedge)
// send the decoded tracks of a card, each between its sentinels, framed in
// one of several ways (swipe_framer.h cuts the stream into swipes):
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
// belongs to another frame and is never glued into this one. (The framer
// cuts the stream there, so that the other frame is read as a swipe of its
// own; it tells the parser so, and the reason says the track was cut off.)
//
// Each good track is turned back into raw stripe bytes with the card codec,
// so the control's usual decoding (DecodeData, sentinels, BinaryConversion,
// parsing) applies to it as to any other reader's data.
#pragma once

#include "strivo/msr/msr_service.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opos {

// Which track a start sentinel begins, given the tracks a swipe holds so
// far: '%' is track 1, and after track 1 or 2 the alphanumeric track 3 of a
// licence ('#' always is); ';' is track 2, then track 3; '+' and '!' are
// track 3. Empty for a character that starts no track.
struct TrackStart {
    int track = 0;
    TrackCharset charset = TrackCharset::Numeric;
};
std::optional<TrackStart> StartOfTrack(char ch, const std::array<bool, 3>& seen);

// Whether a character inside a track shows that a new frame began before the
// track ended: one that starts a track and is never data on it. On track 1
// '%' is the start sentinel and ';', '+' and '!' are ISO 7811 hardware
// control characters; on tracks 2 and 3 ';' is the start sentinel and the
// others are outside the set. A licence's alphanumeric track 3 may carry '+'
// and '!' as data, so there only '%' and ';' cut; '#' is data on the
// alphanumeric tracks (an address "APT #5") and cuts nothing.
bool CutsTrack(char ch, int track, TrackCharset charset);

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

// Parses the text of one swipe (without its framing), track by track.
// The swipe fails as a whole, with a specific reason, only for a byte
// outside any track, a track given twice, more than three tracks, or no
// track at all. cut: the text was ended by the start of another swipe, so
// a last track without its end sentinel was cut off rather than sent short.
// untyped: the words of its kUntypedKey bytes. Never throws.
SwipeReading ParseSwipeText(std::string_view text, bool cut = false, const UntypedKeys& untyped = {});

// Hands a swipe to the listener (OnSwipe).
void ReportSwipe(const SwipeReading& swipe, MsrServiceListener& listener);

}  // namespace opos
