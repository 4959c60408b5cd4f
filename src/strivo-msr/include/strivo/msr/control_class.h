// Makes the MSR control creatable: registers it under the MSR CLSID in the
// class table, and the built-in service objects under their service names
// (the simulated reader as "Strivo.SimulatedMSR").
#pragma once

#include "strivo/msr/export.h"

namespace opos {

inline constexpr const char* kMsrClsid = "{CCB90122-B81E-11D2-AB74-0040054C3719}";

// Both safe to call more than once.
STRIVO_MSR_API void RegisterMsrControlClass();
// Only the built-in services (what a program on the reader library needs).
STRIVO_MSR_API void RegisterBuiltInServices();

// Blocks until the device thread of every control has posted what its
// service reported so far (com::PostToUiThread). A program without an event
// loop, or a benchmark standing in for one, then runs com::RunPostedTasks()
// knowing that nothing is still on its way.
STRIVO_MSR_API void WaitForControlDeviceThreads();

}  // namespace opos
