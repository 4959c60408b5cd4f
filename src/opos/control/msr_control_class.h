// Makes the MSR control creatable: registers it under the MSR CLSID in the
// class table, and the built-in service objects under their service names
// (the simulated reader as "Strivo.SimulatedMSR").
#pragma once

#include "strivo/msr/export.h"

namespace opos {

inline constexpr const char* kMsrClsid = "{CCB90122-B81E-11D2-AB74-0040054C3719}";

// Both safe to call more than once.
STRIVO_MSR_PRIVATE_API void RegisterMsrControlClass();
// Only the built-in services (what a program on the reader library needs).
STRIVO_MSR_PRIVATE_API void RegisterBuiltInServices();

}  // namespace opos
