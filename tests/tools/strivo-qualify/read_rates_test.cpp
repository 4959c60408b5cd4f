// Read rates and the verdict: the Wilson interval against values worked by
// hand, and the rules of a plan judged on small runs.
#include "strivo-qualify/read_rates.h"
#include "strivo-qualify/qualify_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qualify::SwipeRecord;
using qualify::TrackOutcome;

TEST(ReadRatesTest, WilsonIntervalMatchesWorkedValues)
{
    EXPECT_NEAR(qualify::TwoSidedZ(0.95), 1.959964, 1e-6);
    EXPECT_NEAR(qualify::TwoSidedZ(0.99), 2.575829, 1e-6);
    struct Row {
        std::int64_t good, n;
        double confidence, low, high;
    };
    const std::vector<Row> rows = {
        {49, 50, 0.95, 0.8950, 0.9965},  // one miss in fifty
        {50, 50, 0.95, 0.9287, 1.0},     // no miss: the low end still below 0.93
        {980, 1000, 0.95, 0.9693, 0.9870}, {0, 10, 0.95, 0.0, 0.2775},
        {5, 10, 0.95, 0.2366, 0.7634},     {0, 0, 0.95, 0.0, 1.0},  // nothing measured: anything is possible
    };
    for (const Row& r : rows) {
        const qualify::Interval i = qualify::WilsonInterval(r.good, r.n, r.confidence);
        EXPECT_NEAR(i.low, r.low, 5e-5) << r.good << "/" << r.n;
        EXPECT_NEAR(i.high, r.high, 5e-5) << r.good << "/" << r.n;
    }
}

qualify::Plan TwoCardPlan()
{
    qualify::Plan p;
    p.reader = "Dev";
    p.swipesPerCard = 50;
    p.minReadRate = 0.89;
    p.deck = {{"A", {"A1", "11", ""}, false}, {"B", {"", "22", "33"}, false}};
    return p;
}

SwipeRecord Swipe(std::size_t card, TrackOutcome t1, TrackOutcome t2, TrackOutcome t3)
{
    SwipeRecord r;
    r.card = card;
    r.tracks = {t1, t2, t3};
    return r;
}

TEST(ReadRatesTest, RulesAreJudgedOnTheLowerBound)
{
    constexpr auto G = TrackOutcome::Good;
    constexpr auto F = TrackOutcome::Failed;
    constexpr auto M = TrackOutcome::Mismatch;
    constexpr auto N = TrackOutcome::NotChecked;
    struct Row {
        const char* what;
        int failsOnTrack2;  // of card A's 50 swipes
        int mismatches;     // of card B's track 3
        int unexplained;
        bool complete;
        qualify::Verdict verdict;
        std::string failedRule;  // the first rule not met
    };
    const std::vector<Row> rows = {
        {"all good", 0, 0, 0, true, qualify::Verdict::Pass, ""},
        {"track 2: 95 of 100, low end 0.888", 5, 0, 0, true, qualify::Verdict::Fail, "track 2 read rate"},
        {"track 2: 98 of 100, low end 0.930", 2, 0, 0, true, qualify::Verdict::Pass, ""},
        {"one mismatch", 0, 1, 0, true, qualify::Verdict::Fail, "data mismatches"},
        {"one unexplained swipe", 0, 0, 1, true, qualify::Verdict::Fail, "unexplained swipes"},
        {"stopped early", 0, 0, 0, false, qualify::Verdict::Incomplete, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const qualify::Plan plan = TwoCardPlan();
        std::vector<SwipeRecord> swipes;
        for (int i = 0; i < 50; ++i) {
            swipes.push_back(Swipe(0, G, i < row.failsOnTrack2 ? F : G, N));
            swipes.push_back(Swipe(1, N, G, i < row.mismatches ? M : G));
        }
        for (int i = 0; i < row.unexplained; ++i) {
            SwipeRecord r = Swipe(1, N, M, N);
            r.unexplained = true;
            swipes.push_back(r);
        }
        const qualify::Summary s = qualify::Summarize(plan, swipes, row.complete);
        EXPECT_EQ(s.verdict, row.verdict);
        EXPECT_EQ(s.tracks[1].attempts, 100);
        EXPECT_EQ(s.tracks[1].good, 100 - row.failsOnTrack2);
        EXPECT_EQ(s.perCardTrack[0 * 3 + 1].failed, row.failsOnTrack2);
        EXPECT_EQ(s.perCardTrack[1 * 3 + 2].mismatches, row.mismatches);
        EXPECT_EQ(s.unexplained, row.unexplained);
        std::string firstFailed;
        for (const qualify::RuleResult& r : s.rules) {
            if (!r.passed && firstFailed.empty()) {
                firstFailed = r.rule;
            }
        }
        EXPECT_EQ(firstFailed, row.failedRule);
    }
}

// What was read against the deck card that was due.
TEST(ReadRatesTest, SwipesAreComparedWithTheDeck)
{
    qualify::Plan plan = TwoCardPlan();
    using A = std::array<std::string, 3>;
    using C = std::array<std::int32_t, 3>;
    constexpr auto G = TrackOutcome::Good;
    constexpr auto F = TrackOutcome::Failed;
    constexpr auto M = TrackOutcome::Mismatch;
    constexpr auto N = TrackOutcome::NotChecked;
    struct Row {
        const char* what;
        std::size_t due;
        A read;
        C codes;
        std::int32_t cardError;
        bool sentinels;
        std::array<TrackOutcome, 3> want;
        bool unexplained;
    };
    const std::vector<Row> rows = {
        {"as the deck says", 0, {"A1", "11", ""}, {}, 0, false, {G, G, N}, false},
        {"a track with an error", 0, {"A1", "", ""}, {0, 203, 0}, 0, false, {G, F, N}, false},
        {"a track read empty", 0, {"A1", "", ""}, {}, 0, false, {G, F, N}, false},
        {"a track read otherwise", 0, {"A1", "12", ""}, {}, 0, false, {G, M, N}, false},
        {"an error for the card", 0, {"", "", ""}, {}, 111, false, {F, F, N}, false},
        {"the other card swiped", 0, {"", "22", "33"}, {}, 0, false, {F, M, N}, true},
        {"the other card, its track 3 not read", 1, {"A1", "11", ""}, {}, 0, false, {N, M, F}, true},
        {"sentinels sent", 1, {"", ";22?", ";33?"}, {}, 0, true, {N, G, G}, false},
        {"sentinels sent but not stripped", 1, {"", ";22?", ""}, {}, 0, false, {N, M, F}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        plan.transmitSentinels = row.sentinels;
        const SwipeRecord r = qualify::Classify(plan, row.due, row.read, row.codes, row.cardError);
        EXPECT_EQ(r.tracks, row.want);
        EXPECT_EQ(r.unexplained, row.unexplained);
        EXPECT_EQ(r.read, row.read);
        if (row.unexplained) {
            EXPECT_NE(r.note.find("read as card"), std::string::npos) << r.note;
        }
    }
}

}  // namespace
