// The OPOS MSR control object: the automation object created under the MSR
// CLSID. It implements the UnifiedPOS rules of the magnetic stripe reader
// device class (open by logical device name, claim across processes, enable,
// the data event queue, error events and the application's response, power
// reporting, the track data properties) on top of a service object found
// through the device entries of the registry store.
//
// The control is called from the user-interface thread only, and fires its
// events there. What the service reports goes to the control's device
// thread, which puts it into the control's own input queue at once, under
// the control's lock: DataCount, State, AutoDisable and PowerState follow the
// reader whether or not the user-interface thread's loop runs. Only the
// delivery of the events is posted to that thread (com::PostToUiThread). A
// process without an event loop delivers them with com::RunPostedTasks()
// after MsrControl::WaitForDeviceThreads().
#pragma once

#include "strivo/com/dispatch.h"
#include "strivo/msr/device_entries.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace opos {

// Finds the device entry of a logical device name: entry stays empty when
// there is none; the status fails only when the entries cannot be read.
using DeviceLookup = std::function<reg::Status(const std::string& logicalName, std::optional<DeviceEntry>& entry)>;

class MsrControl final : public com::IDispatch {
public:
    static constexpr const char* kDescription = "Strivo OPOS MSR control";
    // major * 1000000 + minor * 1000 + build: UnifiedPOS 1.14, build 0.
    static constexpr std::int32_t kVersion = 1014000;
    // The input queue (cards and input errors not yet delivered) holds at
    // most this many items, so that a reader stuck sending, or noise on its
    // line, cannot use up the memory while the application does not take its
    // events. A swipe that finds it full is dropped, and the loss is
    // reported: one ErrorEvent (OPOS_E_FAILURE, locus EL_INPUT, the number of
    // swipes dropped in ResultCodeExtended) queued behind the items waiting,
    // and a line on stderr. Until the application has taken that ErrorEvent
    // every further swipe is dropped and counted in it.
    static constexpr std::size_t kMaxQueuedInput = 256;

    MsrControl();
    // Closes the device when it is open (disable, release, close).
    ~MsrControl() override;
    MsrControl(const MsrControl&) = delete;
    MsrControl& operator=(const MsrControl&) = delete;

    // Members by the DISPIDs of strivo/msr/msr_dispids.h. Answers
    // DISP_E_MEMBERNOTFOUND for an unknown DISPID or a put of a read-only
    // property, DISP_E_BADPARAMCOUNT for a wrong number of arguments and
    // DISP_E_TYPEMISMATCH for an argument of the wrong type; OPOS results
    // travel in the method's I4 result and the ResultCode property.
    com::HResult Invoke(std::int32_t dispid, com::InvokeKind kind, std::span<const com::Variant> args,
                        com::Variant* result) override;
    void Advise(com::IEventSink* sink) override;

    // Where Open looks logical device names up from now on; null (the
    // default) is the device entries of the registry store.
    void SetDeviceLookup(DeviceLookup lookup);

    // Why the input error being delivered, or the last one delivered, failed:
    // each failed track with its fault ("track 2: parity error at character
    // 7"), the reason of a read that failed as a whole, or the swipes lost on
    // a full queue. Empty before the first ErrorEvent of a session.
    std::string ErrorReason() const;

    // Blocks until every control's device thread has put what its service
    // reported so far into its control (and posted the deliveries). For tests
    // and benchmarks, which then run com::RunPostedTasks().
    static void WaitForDeviceThreads();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace opos
