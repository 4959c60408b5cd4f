// The simulated magnetic stripe reader, driven by a program: swipe a card,
// swipe it badly, unplug and plug the reader. There is one simulated reader
// per logical device name in a process; a device entry whose service is
// kSimulatedService ("Strivo.SimulatedMSR") opens it.
//
//   strivo::msr::Reader reader(strivo::msr::DeviceSource::Table(
//       {{"Sim", strivo::msr::kSimulatedService, {}}}));
//   ... Open("Sim"), Claim, enable ...
//   strivo::msr::SimulatedReader("Sim").Swipe(strivo::msr::SimulatedReader::TestCards()[0]);
//
// Every member may be called from any thread. A swipe reaches a Reader only
// while it has the device open, claimed and enabled and the simulated reader
// is plugged in.
#pragma once

#include "strivo/msr/export.h"
#include "strivo/msr/reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace strivo::msr {

// A card: a label and the text of tracks 1 to 4 between the sentinels
// (track 1 upper-case letters, digits and punctuation, separator '^';
// tracks 2 and 3 digits, separator '='; track 3 of a driver's licence the
// characters of track 1, which the simulated reader then records in track
// 1's set). An empty track is not on the card. The simulated reader records
// tracks 1 to 3 only.
struct TestCard {
    std::string label;
    std::array<std::string, 4> tracks;
};

// The fault a bad swipe records on one track.
enum class BadSwipe { Start, End, Parity, Lrc };

class STRIVO_MSR_API SimulatedReader {
public:
    // The reader of this logical device name (names compare exactly).
    explicit SimulatedReader(const std::string& logicalName);
    ~SimulatedReader();
    SimulatedReader(const SimulatedReader&);
    SimulatedReader& operator=(const SimulatedReader&);

    // The built-in test cards: bank cards with test account numbers, a card
    // with a third track, a card with only track 2, a driver's licence.
    static std::vector<TestCard> TestCards();

    // The outcome of a swipe: read is true when an enabled device took the
    // card; error says why it could not be recorded (a character outside
    // the track's set, a track too long, a track 4), and nothing is read.
    struct SwipeResult {
        bool read = false;
        std::string error;
    };
    // Swipes the card.
    SwipeResult Swipe(const TestCard& card);
    // Swipes the card with the fault on track (1..3), the other tracks good.
    SwipeResult BadSwipe(const TestCard& card, msr::BadSwipe fault, int track);
    // A swipe the reader could not record at all; returns whether an
    // enabled device saw it.
    bool FailRead();

    // Takes the reader off line and back; an open device reports the power
    // change (a StatusUpdateEvent when PowerNotify is enabled).
    void Unplug();
    void Plug();
    // Whether the reader is plugged in.
    bool Plugged() const;

    // Sends a DirectIOEvent to the device that has the reader open; returns
    // false when none has.
    bool FireDirectIOEvent(std::int32_t eventNumber, std::int32_t data, const std::string& text);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace strivo::msr
