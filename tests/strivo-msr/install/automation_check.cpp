// Built against an installed reader library through its automation tier, as
// a container hosts the control: registers the control class, writes a
// device entry to the registry store, creates the control by its CLSID
// through the class table, reads a property and opens, claims and enables
// the simulated reader through dispatch, swipes and takes the DataEvent
// through its event sink. Exits 0 when all of that worked, 1 with the
// reason otherwise.
#include <strivo/com/class_table.h>
#include <strivo/com/dispatch.h>
#include <strivo/com/ui_thread.h>
#include <strivo/com/variant.h>
#include <strivo/msr/control_class.h>
#include <strivo/msr/device_entries.h>
#include <strivo/msr/msr_dispids.h>
#include <strivo/msr/opos_constants.h>
#include <strivo/msr/simulated_reader.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "automation_check: %s\n", why.c_str());
    return 1;
}

class Sink : public com::IEventSink {
public:
    void Invoke(std::int32_t dispid, std::span<com::Variant> /*args*/) override
    {
        if (dispid == msrdisp::DataEvent) {
            ++dataEvents;
        }
    }
    int dataEvents = 0;
};

}  // namespace

int main()
{
    opos::RegisterMsrControlClass();
    if (reg::Status s = opos::DeviceEntries().Set({"AutomationSim", opos::kSimulatedServiceName, {}}); !s) {
        return Fail("cannot write the device entry");
    }
    std::unique_ptr<com::IDispatch> control = com::ClassTable::Instance().Create(opos::kMsrClsid);
    if (!control) {
        return Fail("the class table cannot create the MSR control");
    }
    com::Variant description;
    if (!com::Succeeded(
            control->Invoke(msrdisp::DeviceControlDescription, com::InvokeKind::PropertyGet, {}, &description)) ||
        com::NarrowFromOle(description.bstr()).empty()) {
        return Fail("DeviceControlDescription cannot be read");
    }

    Sink sink;
    control->Advise(&sink);
    auto call = [&](std::int32_t dispid, com::InvokeKind kind, com::Variant arg) {
        com::Variant result;
        control->Invoke(dispid, kind, std::span(&arg, 1), &result);
        com::Variant code;
        control->Invoke(msrdisp::ResultCode, com::InvokeKind::PropertyGet, {}, &code);
        return code.i4();
    };
    const std::pair<std::int32_t, com::Variant> steps[] = {
        {msrdisp::Open, com::Variant::FromNarrow("AutomationSim")},
        {msrdisp::ClaimDevice, com::Variant::FromI4(1000)},
        {msrdisp::DeviceEnabled, com::Variant::FromBool(true)},
        {msrdisp::DataEventEnabled, com::Variant::FromBool(true)},
    };
    for (const auto& [dispid, arg] : steps) {
        const bool method = dispid == msrdisp::Open || dispid == msrdisp::ClaimDevice;
        const std::int32_t rc = call(dispid, method ? com::InvokeKind::Method : com::InvokeKind::PropertyPut, arg);
        if (rc != OPOS_SUCCESS) {
            return Fail("DISPID " + std::to_string(dispid) + " answered result code " + std::to_string(rc));
        }
    }

    const auto swiped = opos::SimulatedReader::ForDevice("AutomationSim")->Swipe(opos::BuiltInTestCards().at(0));
    if (!swiped.read) {
        return Fail("the simulated reader did not take the swipe: " + swiped.error);
    }
    opos::WaitForControlDeviceThreads();
    com::RunPostedTasks();
    // The card's properties by name, the value in a by-reference string.
    com::OleString account;
    const com::Variant args[] = {com::Variant::FromNarrow("AccountNumber"), com::Variant::RefBstr(&account)};
    com::Variant rc;
    control->Invoke(msrdisp::RetrieveCardProperty, com::InvokeKind::Method, args, &rc);
    if (rc.i4() != OPOS_SUCCESS || com::NarrowFromOle(account) != "4111111111111111") {
        return Fail("RetrieveCardProperty(AccountNumber) answered " + std::to_string(rc.i4()) + " with \"" +
                    com::NarrowFromOle(account) + "\"");
    }
    control->Invoke(msrdisp::Close, com::InvokeKind::Method, {}, nullptr);
    control->Advise(nullptr);
    if (sink.dataEvents != 1) {
        return Fail("expected one DataEvent, got " + std::to_string(sink.dataEvents));
    }
    std::printf("automation tier: DataEvent and RetrieveCardProperty through dispatch\n");
    return 0;
}
