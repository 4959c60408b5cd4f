// The device statistics through the typed Reader (and so through the
// control's dispatch interface): which states allow them, which names a
// request selects, what each kind of swipe counts, and resetting and
// updating them; kept per device, shared by every Reader of it.
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader.h"
#include "strivo/msr/simulated.h"

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace strivo::msr;
using namespace std::chrono_literals;

// The statistics of a document: name to value.
std::map<std::string, long long> Values(const std::string& xml)
{
    // Only parameters with a word-character name and an all-digit value match, so an empty or
    // failed document gives an empty map, and a repeated name keeps its last value.
    std::map<std::string, long long> out;
    static const std::regex kParameter(R"(<Parameter>\s*<Name>(\w+)</Name>\s*<Value>(\d+)</Value>\s*</Parameter>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kParameter); it != std::sregex_iterator(); ++it) {
        // The document also carries one Parameter for the request itself; leaving it out makes the
        // map's size equal the number of statistics given.
        if ((*it)[1] != "RequestedStatistic") {
            out[(*it)[1]] = std::stoll((*it)[2]);
        }
    }
    return out;
}

class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own simulated device, named after the test, so counts from one test
        // never reach another.
        name = std::string("Stat") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        scratch = std::make_unique<testsupport::ScratchFolder>("strivo-stats");
        // The device is plugged before any Reader is made, so Open in each test can find it.
        SimulatedReader(name).Plug();
    }
    std::unique_ptr<Reader> Make()
    {
        // Each Reader is given a one-entry table that maps the test's device name to the simulated
        // service.
        return std::make_unique<Reader>(DeviceSource::Table({{name, kSimulatedService, {}}}));
    }
    std::map<std::string, long long> Retrieve(Reader& r, const std::string& names = "")
    {
        std::string xml;
        // EXPECT rather than ASSERT lets a failed call still return a map; it may be empty, and
        // then any looked-up name reads as 0.
        EXPECT_EQ(r.RetrieveStatistics(names, xml).code, OPOS_SUCCESS);
        return Values(xml);
    }
    std::string name;
    std::unique_ptr<testsupport::ScratchFolder> scratch;
    const std::vector<TestCard> cards = SimulatedReader::TestCards();
};

TEST_F(StatisticsTest, MethodsNeedTheDeviceClaimedAndEnabled)
{
    auto r = Make();
    // The output is preset so that a failing call can be seen to clear it rather than leave it
    // alone.
    std::string xml = "kept";
    EXPECT_FALSE(r->CapStatisticsReporting()) << "closed";
    EXPECT_EQ(r->RetrieveStatistics("", xml).code, OPOS_E_CLOSED);
    EXPECT_EQ(xml, "");
    ASSERT_TRUE(r->Open(name));
    EXPECT_TRUE(r->CapStatisticsReporting());
    EXPECT_TRUE(r->CapUpdateStatistics());
    struct Step {
        const char* state;
        std::int32_t want;
    };
    // The steps build on each other: each one moves the device one state further and never undoes
    // the last, so their order matters.
    for (const Step& s :
         {Step{"open", OPOS_E_NOTCLAIMED}, Step{"claimed", OPOS_E_DISABLED}, Step{"enabled", OPOS_SUCCESS}}) {
        SCOPED_TRACE(s.state);
        if (std::string(s.state) == "claimed") {
            ASSERT_TRUE(r->Claim(0));
        } else if (std::string(s.state) == "enabled") {
            ASSERT_TRUE(r->SetDeviceEnabled(true));
        }
        EXPECT_EQ(r->RetrieveStatistics("", xml).code, s.want);
        EXPECT_EQ(r->ResetStatistics("").code, s.want);
        EXPECT_EQ(r->UpdateStatistics("GoodReadCount=0").code, s.want);
    }
    // After the loop, xml holds the document from the enabled step, the only one that succeeded.
    EXPECT_NE(xml.find("<UPOSStat version="), std::string::npos) << xml;
    EXPECT_NE(xml.find("<DeviceCategory UPOS=\"MSR\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ModelName>Strivo Simulated MSR</ModelName>"), std::string::npos) << xml;
}

TEST_F(StatisticsTest, SwipesAreCountedByWhatFailed)
{
    auto r = Make();
    ASSERT_TRUE(r->Open(name));
    ASSERT_TRUE(r->Claim(0));
    ASSERT_TRUE(r->SetDeviceEnabled(true));
    ASSERT_TRUE(r->SetErrorReportingType(ErrorReportingType::Track));
    // Counting starts from zero whatever opening, claiming or enabling recorded.
    ASSERT_TRUE(r->ResetStatistics(""));
    SimulatedReader sim(name);
    ASSERT_TRUE(sim.Swipe(cards[0]).read);
    ASSERT_TRUE(sim.Swipe(cards[1]).read);
    ASSERT_TRUE(sim.BadSwipe(cards[0], BadSwipe::Parity, 2).read);
    ASSERT_TRUE(sim.BadSwipe(cards[0], BadSwipe::Lrc, 1).read);
    ASSERT_TRUE(sim.BadSwipe(cards[0], BadSwipe::Start, 1).read);
    ASSERT_TRUE(sim.BadSwipe(cards[0], BadSwipe::End, 2).read);
    // Two good swipes plus four bad swipes and one failed read give 2 good and 5 failed, the 7
    // that the loop below waits for.
    ASSERT_TRUE(sim.FailRead());
    // The statistics count the swipes as the device takes them, whether or
    // not the program has taken their events.
    for (int i = 0; i < 100; ++i) {
        std::map<std::string, long long> v = Retrieve(*r);
        // The loop polls up to 100 times, 20 ms apart, about two seconds, until all 7 swipes are
        // counted.
        if (v["GoodReadCount"] + v["FailedReadCount"] >= 7) {
            break;
        }
        WaitForEvents(20ms);
    }
    const std::map<std::string, long long> want = {
        {"GoodReadCount", 2},
        {"FailedReadCount", 5},
        {"UnreadableCardCount", 1},
        {"MissingStartSentinelTrack1Count", 1},
        {"ParityLRCErrorTrack1Count", 1},
        {"MissingStartSentinelTrack2Count", 0},
        {"ParityLRCErrorTrack2Count", 1},
        {"MissingStartSentinelTrack3Count", 0},
        {"ParityLRCErrorTrack3Count", 0},
        {"MissingStartSentinelTrack4Count", 0},
        {"ParityLRCErrorTrack4Count", 0},
    };
    // Comparing whole maps also checks that exactly these 11 names are reported, and no others.
    EXPECT_EQ(Retrieve(*r), want);

    // Another Reader of the same device sees the same counts.
    r.reset();
    auto other = Make();
    ASSERT_TRUE(other->Open(name));
    ASSERT_TRUE(other->Claim(0));
    ASSERT_TRUE(other->SetDeviceEnabled(true));
    // The counts outlive the first Reader, which was destroyed before this one claimed the device.
    EXPECT_EQ(Retrieve(*other), want);
}

TEST_F(StatisticsTest, RequestsSelectResetAndUpdateByName)
{
    auto r = Make();
    ASSERT_TRUE(r->Open(name));
    ASSERT_TRUE(r->Claim(0));
    ASSERT_TRUE(r->SetDeviceEnabled(true));
    // U_ names every statistic, so all 11 start at 3; each row below then expects every value to
    // be 3.
    ASSERT_TRUE(r->UpdateStatistics("U_=3"));
    struct Row {
        const char* request;
        std::size_t count;  // statistics given, or 0 with OPOS_E_ILLEGAL
        std::int32_t code;
    };
    // A space after a comma is accepted, a name is matched case-sensitively, and an unknown name
    // or a trailing comma fails the whole request; overlapping names such as U_ plus GoodReadCount
    // still give 11, and M_ selects none.
    const std::vector<Row> rows = {
        {"", 11, OPOS_SUCCESS},
        {"U_", 11, OPOS_SUCCESS},
        {"M_", 0, OPOS_SUCCESS},
        {"GoodReadCount, ParityLRCErrorTrack3Count", 2, OPOS_SUCCESS},
        {"GoodReadCount,NoSuchCount", 0, OPOS_E_ILLEGAL},
        {"goodreadcount", 0, OPOS_E_ILLEGAL},
        {"GoodReadCount,", 0, OPOS_E_ILLEGAL},
        {"GoodReadCount,U_,GoodReadCount", 11, OPOS_SUCCESS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        std::string xml;
        EXPECT_EQ(r->RetrieveStatistics(row.request, xml).code, row.code);
        EXPECT_EQ(Values(xml).size(), row.count);
        std::size_t given = 0;  // each statistic once, however often named
        for (std::size_t at = xml.find("<Parameter>"); at != std::string::npos; at = xml.find("<Parameter>", at + 1)) {
            ++given;
        }
        // On success there is one Parameter per statistic plus the request's own; on failure there
        // is none, e.g. 11 gives 12.
        EXPECT_EQ(given, row.code == OPOS_SUCCESS ? row.count + 1 : 0)
            << "the request's own Parameter, and each statistic";
        for (const auto& [stat, value] : Values(xml)) {
            EXPECT_EQ(value, 3) << stat;
        }
    }
    // Resetting by name zeroes only that statistic; FailedReadCount keeps the 3 set by U_=3.
    ASSERT_TRUE(r->ResetStatistics("GoodReadCount"));
    EXPECT_EQ(Retrieve(*r)["GoodReadCount"], 0);
    EXPECT_EQ(Retrieve(*r)["FailedReadCount"], 3);
    ASSERT_TRUE(r->UpdateStatistics("FailedReadCount=7, ParityLRCErrorTrack2Count=1"));
    EXPECT_EQ(Retrieve(*r)["FailedReadCount"], 7);
    EXPECT_EQ(Retrieve(*r)["ParityLRCErrorTrack2Count"], 1);
    // A wrong part changes nothing, not even the parts before it.
    for (const char* bad :
         {"FailedReadCount=1,NoSuch=2", "FailedReadCount=-1", "FailedReadCount", "FailedReadCount=x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(r->UpdateStatistics(bad).code, OPOS_E_ILLEGAL);
        EXPECT_EQ(Retrieve(*r)["FailedReadCount"], 7);
    }
    EXPECT_EQ(r->ResetStatistics("NoSuch").code, OPOS_E_ILLEGAL);
    // An empty name list resets every statistic, which the loop below checks one by one.
    ASSERT_TRUE(r->ResetStatistics(""));
    for (const auto& [stat, value] : Retrieve(*r)) {
        EXPECT_EQ(value, 0) << stat;
    }
}

}  // namespace
