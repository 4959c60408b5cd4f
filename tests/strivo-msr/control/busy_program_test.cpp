// The busy program's cases (support/busy_program.h) through the control's
// dispatch interface, as a container such as the console calls it: the
// reader reads while the program does not run its loop, and the device's
// properties say so at once.
#include "support/busy_program.h"
#include "strivo-msr/control/control_fixture.h"

namespace opostest {
namespace {

class DispatchProgram final : public testsupport::BusyProgram {
public:
    DispatchProgram(Ctl& c, RecordingSink& sink) : c_(c), sink_(sink)
    {
        sink_.during = [this](const FiredEvent& e) {
            if (e.dispid == msrdisp::DataEvent) {
                events.push_back("DataEvent " + c_.Str(msrdisp::AccountNumber));
                c_.PutBool(msrdisp::DataEventEnabled, true);
            } else if (e.dispid == msrdisp::ErrorEvent) {
                events.emplace_back("ErrorEvent");
            } else if (e.dispid == msrdisp::StatusUpdateEvent) {
                events.push_back("StatusUpdateEvent " + std::to_string(e.ints.at(0)));
            } else {
                events.emplace_back("DirectIOEvent");
            }
        };
    }
    ~DispatchProgram() override { sink_.during = nullptr; }

    std::string Name() const override { return opos::kDefaultLogicalName; }
    void Start(bool autoDisable, bool powerNotify) override
    {
        ASSERT_EQ(c_.Open(), 0);
        ASSERT_EQ(c_.PutBool(msrdisp::AutoDisable, autoDisable), 0);
        ASSERT_EQ(c_.Put(msrdisp::PowerNotify, powerNotify ? OPOS_PN_ENABLED : OPOS_PN_DISABLED), 0);
        ASSERT_EQ(c_.Claim(), 0);
        ASSERT_EQ(c_.Enable(), 0);
        ASSERT_EQ(c_.PutBool(msrdisp::DataEventEnabled, true), 0);
        opos::MsrControl::WaitForDeviceThreads();
        com::RunPostedTasks();
        events.clear();
    }
    // The device thread has handled all the reader reported once it is idle.
    bool WaitForTheDevice(const std::function<bool()>& arrived) override
    {
        opos::MsrControl::WaitForDeviceThreads();
        return arrived();
    }
    void RunLoop(std::size_t /*expected*/) override
    {
        opos::MsrControl::WaitForDeviceThreads();
        com::RunPostedTasks();
    }

    std::int32_t DataCount() override { return c_.I4(msrdisp::DataCount); }
    std::int32_t State() override { return c_.I4(msrdisp::State); }
    bool DeviceEnabled() override { return c_.Bool(msrdisp::DeviceEnabled); }
    std::int32_t PowerState() override { return c_.I4(msrdisp::PowerState); }
    std::int32_t ClearInput() override { return c_.Call(msrdisp::ClearInput); }
    std::int32_t SetDeviceEnabled(bool enabled) override { return c_.Enable(enabled); }

private:
    Ctl& c_;
    RecordingSink& sink_;
};

using BusyProgramTest = OposTest;

TEST_F(BusyProgramTest, DeviceStateFollowsTheReaderWhileTheLoopDoesNotRun)
{
    for (const testsupport::BusyRow& row : testsupport::BusyRows()) {
        control = std::make_unique<opos::MsrControl>();
        control->Advise(&sink);
        DispatchProgram program(c, sink);
        testsupport::RunBusyRow(program, row);
    }
}

}  // namespace
}  // namespace opostest
