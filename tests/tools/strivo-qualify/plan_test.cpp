// Plans as people write them: a full plan read back, and mistakes, each
// reported with the line it is on and the field it is in.
#include "strivo-qualify/plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qualify::DeckCard;
using qualify::Plan;
using qualify::PlanError;

const std::vector<DeckCard> kSimulated = {
    {"Visa - JOHN Q PUBLIC", {"B4111111111111111^PUBLIC/JOHN Q^2912101", "4111111111111111=2912101", ""}, true},
};

const std::string kHead = R"(
[reader]
name = "Dev"

[run]
swipes_per_card = 10

[pass]
min_read_rate = 0.98
)";

TEST(PlanTest, AFullPlanIsReadAsWritten)
{
    const std::string text = R"(# qualify the counter reader
[reader]
name = "Dev"
service = "Strivo.SimulatedMSR"
settings = { FailureRate2 = "0.02", Seed = "7" }
tracks_to_read = [1, 2]
error_reporting = "card"
transmit_sentinels = true

[run]
swipes_per_card = 25
unattended = true
swipe_timeout = 5

[pass]
min_read_rate = 0.98
confidence = 0.99
max_mismatches = 1
max_unexplained = 2
max_latency_ms = 250

[[card]]
label = "Own"
track2 = "123=45"
track3 = "678"

[[card]]
simulated = "Visa - JOHN Q PUBLIC"
)";
    Plan p;
    PlanError e;
    ASSERT_TRUE(qualify::ParsePlan(text, "p.toml", kSimulated, p, e)) << e.Text("p.toml");
    EXPECT_EQ(p.reader, "Dev");
    EXPECT_EQ(p.service, "Strivo.SimulatedMSR");
    EXPECT_EQ(p.settings, (std::map<std::string, std::string>{{"FailureRate2", "0.02"}, {"Seed", "7"}}));
    EXPECT_EQ(p.tracksToRead, 3);
    EXPECT_FALSE(p.errorReportingByTrack);
    EXPECT_TRUE(p.transmitSentinels);
    EXPECT_EQ(p.swipesPerCard, 25);
    EXPECT_TRUE(p.unattended);
    EXPECT_EQ(p.swipeTimeoutSeconds, 5);
    EXPECT_DOUBLE_EQ(p.minReadRate, 0.98);
    EXPECT_DOUBLE_EQ(p.confidence, 0.99);
    EXPECT_EQ(p.maxMismatches, 1);
    EXPECT_EQ(p.maxUnexplained, 2);
    EXPECT_EQ(p.maxLatencyMs, 250.0);
    ASSERT_EQ(p.deck.size(), 2u);
    EXPECT_EQ(p.deck[0].label, "Own");
    EXPECT_EQ(p.deck[0].tracks, (std::array<std::string, 3>{"", "123=45", "678"}));
    EXPECT_FALSE(p.deck[0].simulated);
    EXPECT_EQ(p.deck[1].label, "Visa - JOHN Q PUBLIC");
    EXPECT_EQ(p.deck[1].tracks, kSimulated[0].tracks);
    EXPECT_TRUE(p.deck[1].simulated);
    EXPECT_EQ(p.TracksChecked(), 3) << "track 3 is carried but not read";

    // The defaults.
    ASSERT_TRUE(qualify::ParsePlan(kHead + "[[card]]\nlabel = \"A\"\ntrack1 = \"A\"\n", "p.toml", kSimulated, p, e));
    EXPECT_TRUE(p.errorReportingByTrack);
    EXPECT_FALSE(p.unattended);
    EXPECT_EQ(p.swipeTimeoutSeconds, 60);
    EXPECT_DOUBLE_EQ(p.confidence, 0.95);
    EXPECT_EQ(p.maxMismatches, 0);
    EXPECT_EQ(p.maxUnexplained, 0);
    EXPECT_FALSE(p.maxLatencyMs.has_value());
    EXPECT_EQ(p.TracksChecked(), 1);
}

TEST(PlanTest, MistakesNameTheirLineAndField)
{
    const std::string card = "\n[[card]]\nlabel = \"A\"\ntrack2 = \"1=2\"\n";
    struct Row {
        const char* what;
        std::string text;
        std::string want;  // the whole message, file:line: field: ...
    };
    std::string eleven;
    for (int i = 0; i < 11; ++i) {
        eleven += "[[card]]\nlabel = \"C" + std::to_string(i) + "\"\ntrack2 = \"1=2\"\n";
    }
    // clang-format off
    const std::vector<Row> rows = {
        {"more swipes than a run takes", "[reader]\nname = \"D\"\n[run]\nswipes_per_card = 100000\n[pass]\nmin_read_rate = 0.9\n" + eleven, "p.toml:4: run.swipes_per_card: 11 cards of 100000 swipes are 1100000 swipes; a run takes at most 1000000"},
        {"not TOML", "[reader\nname = 1\n", "p.toml:1: not TOML: "},
        {"no reader table", "[run]\nswipes_per_card = 1\n", "p.toml: reader: is required: the plan has no [reader] table"},
        {"unknown table", kHead + "[passs]\nx = 1\n" + card, "p.toml:10: passs: is not a part of a plan;"},
        {"misspelt key", "[reader]\nname = \"Dev\"\nerror_reportng = \"card\"\n", "p.toml:3: reader.error_reportng: is not a field of this table; its fields are error_reporting, name,"},
        {"no name", "[reader]\nservice = \"X\"\n", "p.toml:1: reader.name: is required"},
        {"name not text", "[reader]\nname = 5\n", "p.toml:2: reader.name: must be a text in quotes"},
        {"settings without service", "[reader]\nname = \"D\"\nsettings = { Seed = \"1\" }\n", "p.toml:3: reader.settings: needs reader.service"},
        {"setting not text", "[reader]\nname = \"D\"\nservice = \"S\"\nsettings = { Seed = 1 }\n", "p.toml:4: reader.settings.Seed: must be a text in quotes"},
        {"bad error reporting", "[reader]\nname = \"D\"\nerror_reporting = \"tracks\"\n", "p.toml:3: reader.error_reporting: must be \"track\""},
        {"track 4", "[reader]\nname = \"D\"\ntracks_to_read = [1, 4]\n", "p.toml:3: reader.tracks_to_read: holds tracks 1, 2 and 3 only"},
        {"zero swipes", "[reader]\nname = \"D\"\n[run]\nswipes_per_card = 0\n", "p.toml:4: run.swipes_per_card: must be a whole number from 1 to 100000"},
        {"swipes as text", "[reader]\nname = \"D\"\n[run]\nswipes_per_card = \"25\"\n", "p.toml:4: run.swipes_per_card: must be a whole number"},
        {"unattended as text", "[reader]\nname = \"D\"\n[run]\nswipes_per_card = 2\nunattended = \"yes\"\n", "p.toml:5: run.unattended: must be true or false"},
        {"rate above 1", kHead.substr(0, kHead.find("min_")) + "min_read_rate = 98\n" + card, "p.toml:9: pass.min_read_rate: must be a number from 0 to 1"},
        {"no rate", kHead.substr(0, kHead.find("min_")) + "confidence = 0.9\n" + card, "p.toml:8: pass.min_read_rate: is required"},
        {"confidence 1", kHead + "confidence = 1.0\n" + card, "p.toml:10: pass.confidence: must be a number from 0.5"},
        {"no cards", kHead, "p.toml: card: is required: the plan has no [[card]]"},
        {"card table, not list", kHead + "[card]\nlabel = \"A\"\n", "p.toml:10: card: must be written [[card]]"},
        {"card without tracks", kHead + "[[card]]\nlabel = \"A\"\n", "p.toml:10: card[1].track1: the card needs at least one of track1, track2 and track3, or simulated"},
        {"card without label", kHead + "[[card]]\ntrack2 = \"1=2\"\n", "p.toml:10: card[1].label: is required"},
        {"two cards, one label", kHead + card + card, "p.toml:16: card[2].label: \"A\" names two cards"},
        {"unknown test card", kHead + "[[card]]\nsimulated = \"Visa\"\n", "p.toml:11: card[1].simulated: \"Visa\" is not a test card of the simulated reader; they are \"Visa - JOHN Q PUBLIC\""},
        {"test card with tracks", kHead + "[[card]]\nsimulated = \"Visa - JOHN Q PUBLIC\"\ntrack2 = \"1\"\n", "p.toml:12: card[1].track2: cannot be given with simulated"},
        {"tracks read that no card carries", "[reader]\nname = \"D\"\ntracks_to_read = [3]\n" + kHead.substr(kHead.find("[run]")) + card, "p.toml:3: reader.tracks_to_read: reads none of the tracks the deck's cards carry"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Plan p;
        p.reader = "untouched";
        PlanError e;
        ASSERT_FALSE(qualify::ParsePlan(row.text, "p.toml", kSimulated, p, e));
        EXPECT_EQ(e.Text("p.toml").substr(0, row.want.size()), row.want) << e.Text("p.toml");
        EXPECT_EQ(p.reader, "untouched") << "a plan with a mistake leaves the plan given as it was";
    }
}

TEST(PlanTest, AFileThatCannotBeReadSaysWhy)
{
    Plan p;
    PlanError e;
    ASSERT_FALSE(qualify::LoadPlan("/nonexistent/plan.toml", kSimulated, p, e));
    EXPECT_EQ(e.Text("/nonexistent/plan.toml"),
              "/nonexistent/plan.toml: cannot read the plan: No such file or directory");
}

}  // namespace
