// The bound of the control's input queue, and bursts of swipes from the
// simulated reader: nothing is ever lost silently. Below the bound every
// swipe is delivered in order with DataCount right; a swipe that finds the
// queue full is dropped, counted in one ErrorEvent queued behind the waiting
// items, and said on stderr.
#include "strivo-msr/control/control_fixture.h"

#include <atomic>
#include <thread>

namespace opostest {
namespace {

using InputQueueTest = OposTest;

constexpr std::size_t kBound = opos::MsrControl::kMaxQueuedInput;

// A card whose track 2 carries its number, so that the order can be checked.
opos::TestCard Numbered(std::size_t i) { return {"numbered", {"", std::to_string(1000000 + i) + "=2512", "", ""}}; }

long NumberOf(const std::string& track2) { return std::stol(track2.substr(0, 7)) - 1000000; }

// What the application saw: the number of each DataEvent's card with the
// DataCount while its handler ran, and the arguments of each ErrorEvent.
struct Taken {
    std::vector<long> cards;
    std::vector<std::int32_t> dataCounts;
    std::vector<std::vector<std::int32_t>> errors;

    // Swipes the overflow reports say were dropped.
    std::int64_t Dropped() const
    {
        std::int64_t n = 0;
        for (const auto& e : errors) {
            n += e.at(1);
        }
        return n;
    }
};

// The handler takes each event as the console does: records it and sets
// DataEventEnabled again (reenable false leaves it off, so one event goes out
// per DataEventEnabled put).
void TakeEvents(RecordingSink& sink, Ctl& c, Taken& taken, bool reenable = true)
{
    sink.during = [&sink, &c, &taken, reenable](const FiredEvent& e) {
        if (e.dispid == msrdisp::DataEvent) {
            taken.cards.push_back(NumberOf(c.Str(msrdisp::Track2Data)));
            taken.dataCounts.push_back(c.I4(msrdisp::DataCount));
        } else if (e.dispid == msrdisp::ErrorEvent) {
            taken.errors.push_back(e.ints);
        }
        if (reenable) {
            c.PutBool(msrdisp::DataEventEnabled, true);
        }
        sink.events.clear();  // a burst would keep every event otherwise
    };
}

std::vector<long> Range(long from, long to)
{
    std::vector<long> v;
    for (long i = from; i < to; ++i) {
        v.push_back(i);
    }
    return v;
}

// The application stops taking events: the queue fills to its bound, the
// swipes after that are dropped and counted (also while the application has
// begun to take the queued ones but not yet the report), and the report comes
// behind the queued cards.
TEST_F(InputQueueTest, SwipesBeyondTheBoundAreCountedAndReported)
{
    OpenClaimEnable(false);
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < kBound + 5; ++i) {
        ASSERT_TRUE(reader->Swipe(Numbered(i)).read);
    }
    ASSERT_TRUE(reader->BadSwipe(Card(0), opos::BadSwipeKind::Parity, 2).read);
    Pump();
    EXPECT_EQ(c.I4(msrdisp::DataCount), static_cast<std::int32_t>(kBound));
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_ERROR) << "an input error waits: the overflow report";

    // One event taken frees a place, but input stays off until the report
    // has been taken, so that the loss is one run reported once.
    Taken taken;
    TakeEvents(sink, c, taken, false);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    ASSERT_EQ(taken.cards, std::vector<long>{0});
    ASSERT_TRUE(reader->Swipe(Numbered(9999)).read);
    Pump();
    EXPECT_EQ(c.I4(msrdisp::DataCount), static_cast<std::int32_t>(kBound - 1));

    TakeEvents(sink, c, taken);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    EXPECT_EQ(taken.cards, Range(0, static_cast<long>(kBound)));
    ASSERT_EQ(taken.errors.size(), 1u);
    EXPECT_EQ(taken.errors[0], (std::vector<std::int32_t>{OPOS_E_FAILURE, 7, OPOS_EL_INPUT, OPOS_ER_CLEAR}))
        << "five cards, the bad swipe and the one swiped while the report waited";
    EXPECT_EQ(control->ErrorReason(),
              "7 swipes were dropped: the input queue was full because the application did not take its events");
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_IDLE);
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Strivo OPOS MSR control (QuellorUSBMiniMSR): 256 input events wait undelivered"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(": 7 swipes were dropped while the input queue was full"), std::string::npos) << log;

    // Input is taken again.
    ASSERT_TRUE(reader->Swipe(Numbered(42)).read);
    Pump();
    EXPECT_EQ(taken.cards.back(), 42);
}

// ClearInput drops the overflow report with the queue; stderr keeps its count.
TEST_F(InputQueueTest, ClearInputEndsAnOverflow)
{
    OpenClaimEnable(false);
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < kBound + 3; ++i) {
        ASSERT_TRUE(reader->Swipe(Numbered(i)).read);
    }
    Pump();
    ASSERT_EQ(c.Call(msrdisp::ClearInput), 0);
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_IDLE);
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": 3 swipes were dropped while the input queue was full"), std::string::npos) << log;

    Taken taken;
    TakeEvents(sink, c, taken);
    ASSERT_TRUE(reader->Swipe(Numbered(7)).read);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    EXPECT_EQ(taken.cards, std::vector<long>{7});
    EXPECT_TRUE(taken.errors.empty());
}

constexpr std::size_t kBurst = 10000;

// 10,000 swipes, the application taking its events between runs of 100: all
// delivered in order, DataCount counting down the cards still queued.
TEST_F(InputQueueTest, BurstTakenAsItComesIsDeliveredInOrder)
{
    OpenClaimEnable(true);
    Taken taken;
    TakeEvents(sink, c, taken);
    constexpr std::size_t kRun = 100;
    for (std::size_t i = 0; i < kBurst; ++i) {
        ASSERT_TRUE(reader->Swipe(Numbered(i)).read);
        if (i % kRun == kRun - 1) {
            Pump();
        }
    }
    ASSERT_EQ(taken.cards, Range(0, static_cast<long>(kBurst)));
    for (std::size_t i = 0; i < kBurst; ++i) {
        ASSERT_EQ(taken.dataCounts[i], static_cast<std::int32_t>(kRun - 1 - i % kRun)) << "DataEvent " << i;
    }
    EXPECT_TRUE(taken.errors.empty());
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_IDLE);
}

// 10,000 swipes while the application takes nothing: the bound's worth is
// delivered once it does, in order, and every other swipe is counted.
TEST_F(InputQueueTest, BurstNotTakenReportsEverySwipeBeyondTheBound)
{
    OpenClaimEnable(false);
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < kBurst; ++i) {
        ASSERT_TRUE(reader->Swipe(Numbered(i)).read);
    }
    Pump();
    EXPECT_EQ(c.I4(msrdisp::DataCount), static_cast<std::int32_t>(kBound));
    Taken taken;
    TakeEvents(sink, c, taken);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(taken.cards, Range(0, static_cast<long>(kBound)));
    ASSERT_EQ(taken.errors.size(), 1u);
    EXPECT_EQ(taken.errors[0].at(1), static_cast<std::int32_t>(kBurst - kBound));
    EXPECT_EQ(static_cast<std::int64_t>(taken.cards.size()) + taken.Dropped(), static_cast<std::int64_t>(kBurst));
}

// 10,000 swipes from another thread as fast as the reader takes them, while
// the application takes its events: how many overtake it depends on the
// machine, but every swipe is either delivered, in order, or counted.
TEST_F(InputQueueTest, BurstFromAnotherThreadIsDeliveredOrCounted)
{
    OpenClaimEnable(true);
    Taken taken;
    TakeEvents(sink, c, taken);
    testing::internal::CaptureStderr();
    std::atomic<bool> done{false};
    std::atomic<std::size_t> read{0};
    std::thread swiper([&] {
        for (std::size_t i = 0; i < kBurst; ++i) {
            read += reader->Swipe(Numbered(i)).read ? 1 : 0;
        }
        done = true;
    });
    while (!done) {
        com::RunPostedTasks();
    }
    swiper.join();
    Pump();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, kBurst);
    for (std::size_t i = 1; i < taken.cards.size(); ++i) {
        ASSERT_LT(taken.cards[i - 1], taken.cards[i]) << "DataEvent " << i;
    }
    EXPECT_EQ(static_cast<std::int64_t>(taken.cards.size()) + taken.Dropped(), static_cast<std::int64_t>(kBurst));
    EXPECT_EQ(taken.Dropped() > 0, log.find("swipes were dropped") != std::string::npos) << log;
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
}

}  // namespace
}  // namespace opostest
