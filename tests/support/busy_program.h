// The "busy program" cases: the reader reads (a swipe, a bad swipe, an
// unplug) while the program is busy and does not run its loop; the program
// then makes a call and reads the device's properties, still without its
// loop; then the loop runs. What the device says before the loop is what the
// reader did, and the loop delivers the events of what is still queued.
//
// One table, run through the typed Reader (tests/strivo-msr/facade) and
// through the control's dispatch interface (tests/strivo-msr/control): each
// gives a BusyProgram that drives the device its way. Header only, on the
// library's installed headers, so that both test programs share it.
#pragma once

#include "strivo/msr/opos_constants.h"
#include "strivo/msr/simulated.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A program on one open, claimed and enabled device (DataEventEnabled true),
// with the simulated reader plugged in.
class BusyProgram {
public:
    virtual ~BusyProgram() = default;

    // The simulated reader's logical name.
    virtual std::string Name() const = 0;
    // Opens, claims and enables with AutoDisable and PowerNotify as given,
    // runs the loop until nothing is pending and forgets what it delivered.
    virtual void Start(bool autoDisable, bool powerNotify) = 0;
    // Waits, without running the program's loop, until the device has taken
    // what the reader read (arrived() holds); false after two seconds.
    virtual bool WaitForTheDevice(const std::function<bool()>& arrived) = 0;
    // Runs the program's loop until it has delivered `expected` events (or
    // two seconds passed), and a little longer for any event too many.
    virtual void RunLoop(std::size_t expected) = 0;

    // The program's calls.
    virtual std::int32_t DataCount() = 0;
    virtual std::int32_t State() = 0;
    virtual bool DeviceEnabled() = 0;
    virtual std::int32_t PowerState() = 0;
    virtual std::int32_t ClearInput() = 0;
    virtual std::int32_t SetDeviceEnabled(bool enabled) = 0;

    // The events delivered since Start: "DataEvent <AccountNumber>",
    // "ErrorEvent", "StatusUpdateEvent <status>". The program's handler of
    // a DataEvent reads the account number and sets DataEventEnabled again.
    std::vector<std::string> events;
};

// Waits, polling, until arrived() holds; false after two seconds.
inline bool PollFor(const std::function<bool()>& arrived)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!arrived()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What the reader does while the program is busy.
enum class ReaderAct {
    Swipe,          // a good card
    BadSwipe,       // a parity error on track 2
    SwipeTwoCards,  // two good cards, one after the other
    Unplug,         // the reader goes away
};

// The program's call before its loop runs.
enum class BusyCall { None, ClearInput, Disable };

struct BusyRow {
    const char* what;
    bool autoDisable;
    bool powerNotify;
    ReaderAct act;
    BusyCall call;
    // After the call, before the loop.
    std::int32_t dataCount;
    std::int32_t state;
    bool deviceEnabled;
    std::int32_t powerState;
    // What the loop then delivers, in order, and the state after it.
    std::vector<std::string> events;
    std::int32_t stateAfter;
};

inline const std::vector<BusyRow>& BusyRows()
{
    using S = std::vector<std::string>;
    const std::string first = "DataEvent 4111111111111111";   // TestCards()[0]
    const std::string second = "DataEvent 5555555555554444";  // TestCards()[1]
    const std::string offline = "StatusUpdateEvent " + std::to_string(OPOS_SUE_POWER_OFF_OFFLINE);
    // clang-format off
    static const std::vector<BusyRow> rows = {
        {"a swipe is counted before the loop runs", false, false, ReaderAct::Swipe, BusyCall::None,
         1, OPOS_S_IDLE, true, OPOS_PS_UNKNOWN, S{first}, OPOS_S_IDLE},
        {"ClearInput clears a card whose event is announced", false, false, ReaderAct::Swipe, BusyCall::ClearInput,
         0, OPOS_S_IDLE, true, OPOS_PS_UNKNOWN, S{}, OPOS_S_IDLE},
        {"a bad swipe is the error state before the loop runs", false, false, ReaderAct::BadSwipe, BusyCall::None,
         0, OPOS_S_ERROR, true, OPOS_PS_UNKNOWN, S{"ErrorEvent"}, OPOS_S_IDLE},
        {"ClearInput clears a bad swipe and its error state", false, false, ReaderAct::BadSwipe, BusyCall::ClearInput,
         0, OPOS_S_IDLE, true, OPOS_PS_UNKNOWN, S{}, OPOS_S_IDLE},
        {"AutoDisable disables at the first card; the second is not read", true, false, ReaderAct::SwipeTwoCards,
         BusyCall::None, 1, OPOS_S_IDLE, false, OPOS_PS_UNKNOWN, S{first}, OPOS_S_IDLE},
        {"a card read while enabled is kept when the device is disabled", false, false, ReaderAct::Swipe,
         BusyCall::Disable, 1, OPOS_S_IDLE, false, OPOS_PS_UNKNOWN, S{first}, OPOS_S_IDLE},
        {"an unplugged reader is off line before the loop runs", false, true, ReaderAct::Unplug, BusyCall::None,
         0, OPOS_S_IDLE, true, OPOS_PS_OFF_OFFLINE, S{offline}, OPOS_S_IDLE},
        {"two cards queue two events, in order", false, false, ReaderAct::SwipeTwoCards, BusyCall::None,
         2, OPOS_S_IDLE, true, OPOS_PS_UNKNOWN, S{first, second}, OPOS_S_IDLE},
    };
    // clang-format on
    return rows;
}

// Runs one row on a fresh program.
inline void RunBusyRow(BusyProgram& program, const BusyRow& row)
{
    SCOPED_TRACE(row.what);
    using strivo::msr::SimulatedReader;
    const std::vector<strivo::msr::TestCard> cards = SimulatedReader::TestCards();
    SimulatedReader sim(program.Name());
    program.Start(row.autoDisable, row.powerNotify);
    switch (row.act) {
    case ReaderAct::Swipe:
        ASSERT_TRUE(sim.Swipe(cards[0]).read);
        ASSERT_TRUE(program.WaitForTheDevice([&] { return program.DataCount() == 1; }));
        break;
    case ReaderAct::BadSwipe:
        ASSERT_TRUE(sim.BadSwipe(cards[0], strivo::msr::BadSwipe::Parity, 2).read);
        ASSERT_TRUE(program.WaitForTheDevice([&] { return program.State() == OPOS_S_ERROR; }));
        break;
    case ReaderAct::SwipeTwoCards:
        ASSERT_TRUE(sim.Swipe(cards[0]).read);
        ASSERT_TRUE(program.WaitForTheDevice([&] { return program.DataCount() == 1; }));
        // With AutoDisable the device is off by now, and the reader does
        // not take the second card.
        EXPECT_EQ(sim.Swipe(cards[1]).read, !row.autoDisable);
        if (!row.autoDisable) {
            ASSERT_TRUE(program.WaitForTheDevice([&] { return program.DataCount() == 2; }));
        }
        break;
    case ReaderAct::Unplug:
        sim.Unplug();
        ASSERT_TRUE(program.WaitForTheDevice([&] { return program.PowerState() == OPOS_PS_OFF_OFFLINE; }));
        break;
    }
    switch (row.call) {
    case BusyCall::None:
        break;
    case BusyCall::ClearInput:
        EXPECT_EQ(program.ClearInput(), OPOS_SUCCESS);
        break;
    case BusyCall::Disable:
        EXPECT_EQ(program.SetDeviceEnabled(false), OPOS_SUCCESS);
        break;
    }
    EXPECT_EQ(program.DataCount(), row.dataCount);
    EXPECT_EQ(program.State(), row.state);
    EXPECT_EQ(program.DeviceEnabled(), row.deviceEnabled);
    EXPECT_EQ(program.PowerState(), row.powerState);
    EXPECT_TRUE(program.events.empty()) << "an event went out before the loop ran";

    program.RunLoop(row.events.size());
    EXPECT_EQ(program.events, row.events);
    EXPECT_EQ(program.State(), row.stateAfter);
    if (row.act == ReaderAct::Unplug) {
        sim.Plug();
    }
}

}  // namespace testsupport
