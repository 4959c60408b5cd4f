// Read rates and the verdict. A track's first-pass read rate is the share of
// the swipes of cards carrying it that read it right the first time; since a
// run is a sample, the rule is judged on the lower end of the rate's Wilson
// score interval at the plan's confidence, so that 49 reads of 50 do not
// pass a 98 % rule that 980 of 1000 would.
#pragma once

#include "strivo-qualify/plan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qualify {

// The two-sided Wilson score interval of good successes in n trials at the
// given confidence (0.95 for 95 %); {0, 1} for n = 0.
struct Interval {
    double low = 0;
    double high = 1;
};
Interval WilsonInterval(std::int64_t good, std::int64_t n, double confidence);

// The standard normal quantile z with P(|Z| <= z) = confidence.
double TwoSidedZ(double confidence);

// How one track of one swipe came out.
enum class TrackOutcome {
    NotChecked,  // the card does not carry it, or the plan does not read it
    Good,        // read, and as the deck says
    Mismatch,    // read without an error, but not as the deck says
    Failed,      // an error on the track (or on the card, when errors are by card), or no data
};
const char* OutcomeName(TrackOutcome outcome);

// The card of a swipe that came when no card of the deck was due.
inline constexpr std::size_t kNoCard = static_cast<std::size_t>(-1);

// One swipe of the run.
struct SwipeRecord {
    std::size_t card = 0;  // index into the deck, or kNoCard (a swipe after the deck's last)
    int swipe = 0;         // 1.. for its card
    std::array<TrackOutcome, 3> tracks{};
    std::array<std::int32_t, 3> codes{};  // the track's OPOS code when it failed
    std::array<std::string, 3> read;      // the tracks as read (for a swipe that did not pass, to replay it)
    std::string reason;                   // why the read failed, as the reader said
    std::optional<double> latencyMs;      // swipe to event, where the runner made the swipe
    bool unexplained = false;             // the deck cannot explain what was read
    std::string note;                     // what the runner made of it ("card 'Visa' was swiped")

    bool Passed() const;
};

struct TrackTally {
    std::int64_t attempts = 0;
    std::int64_t good = 0;
    std::int64_t mismatches = 0;
    std::int64_t failed = 0;
    Interval interval;
    bool Rated() const { return attempts > 0; }
    double Rate() const { return attempts > 0 ? static_cast<double>(good) / static_cast<double>(attempts) : 0; }
};

// One rule of the plan, judged.
struct RuleResult {
    std::string rule;  // "track 2 read rate", "data mismatches", ...
    std::string want;  // "lower 95 % bound >= 0.980"
    std::string got;   // "0.991 (0.978 .. 0.997), 497 of 500"
    bool passed = true;
    bool checked = true;  // false: the run could not measure it
};

enum class Verdict { Pass, Fail, Incomplete };
const char* VerdictName(Verdict verdict);

struct Summary {
    std::array<TrackTally, 3> tracks;
    std::vector<TrackTally> perCardTrack;  // deck.size() * 3, card-major
    std::int64_t swipes = 0;
    std::int64_t unexplained = 0;
    std::int64_t mismatches = 0;
    std::optional<double> maxLatencyMs;
    std::vector<RuleResult> rules;
    Verdict verdict = Verdict::Pass;
};

// Tallies the swipes and judges the plan's rules; complete is false for a
// run that was stopped before its last swipe (the verdict is then
// Incomplete, whatever the rules say so far).
Summary Summarize(const Plan& plan, const std::vector<SwipeRecord>& swipes, bool complete);

}  // namespace qualify
