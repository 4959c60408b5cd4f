// The test cards that the simulated reader offers: bank cards with
// Luhn-valid test account numbers and cardholder names, a card with a third
// track, a card with only track 2, and a driver's licence (AAMVA: three
// tracks, track 3 of letters and digits, which the reader records in the
// alphanumeric set of track 1).
#pragma once

#include "strivo/msr/export.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace opos {

// A card as the simulated reader swipes it: the decoded text of tracks 1 to
// 4 between the sentinels. An empty track is not recorded on the card; the
// simulated reader records tracks 1 to 3 only, so track 4 stays empty. Each
// track is recorded in the character set of its number, except a track 3
// that only the alphanumeric set can hold (a driver's licence's), which is
// recorded in that set.
struct TestCard {
    std::string label;
    std::array<std::string, 4> tracks;
    bool operator==(const TestCard&) const = default;
};

STRIVO_MSR_API const std::vector<TestCard>& BuiltInTestCards();

// True when the digits pass the Luhn check (at least two digits, digits only).
STRIVO_MSR_API bool LuhnValid(std::string_view digits);

}  // namespace opos
