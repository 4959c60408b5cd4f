// A qualification plan: which reader, set how, the deck of test cards with
// the tracks each must read as, how many swipes of each, and the rules a
// reader must meet to pass. Plans are TOML files (strivo-qualify(1) shows
// one); LoadPlan reads and checks one, and a mistake is reported with its
// line and the field it is in, before anything touches a reader.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qualify {

// A card of the deck: its name and the text each track must read as
// (between the sentinels; empty for a track the card does not carry).
struct DeckCard {
    std::string label;
    std::array<std::string, 3> tracks;
    bool simulated = false;  // one of the simulated reader's test cards
};

struct Plan {
    std::string path;  // the file it was read from

    // The reader: a logical name from the device store, or, with service,
    // an entry of the plan's own (service and settings).
    std::string reader;
    std::string service;
    std::map<std::string, std::string> settings;
    // The properties set once the reader is enabled. tracksToRead: bits of
    // tracks 1..3; by default the tracks the deck carries.
    std::int32_t tracksToRead = 0;
    bool errorReportingByTrack = true;
    bool transmitSentinels = false;

    // The run.
    int swipesPerCard = 0;
    bool unattended = false;
    int swipeTimeoutSeconds = 60;

    // The rules.
    double minReadRate = 0;  // lowest acceptable lower confidence bound
    double confidence = 0.95;
    int maxMismatches = 0;   // reads that differ from the deck's tracks
    int maxUnexplained = 0;  // swipes the deck cannot explain
    std::optional<double> maxLatencyMs;

    std::vector<DeckCard> deck;

    // The tracks the deck carries and the plan reads, as bits.
    std::int32_t TracksChecked() const;
};

// What is wrong with a plan: its line (0 when it is the file as a whole)
// and the field ("run.swipes_per_card", "card[2].track1").
struct PlanError {
    int line = 0;
    std::string field;
    std::string message;

    // "plan.toml:12: run.swipes_per_card: must be a whole number from 1 to 100000"
    std::string Text(const std::string& path) const;
};

// Reads a plan from TOML text; simulatedCards are the labels and tracks of
// the simulated reader's test cards, which a card may name. Returns false
// with the first mistake in error.
bool ParsePlan(const std::string& text, const std::string& path, const std::vector<DeckCard>& simulatedCards,
               Plan& plan, PlanError& error);

// Reads the plan file at path.
bool LoadPlan(const std::string& path, const std::vector<DeckCard>& simulatedCards, Plan& plan, PlanError& error);

}  // namespace qualify
