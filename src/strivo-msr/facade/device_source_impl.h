// The inside of a DeviceSource: the device lookup it gives the control.
#pragma once

#include "control/msr_control.h"
#include "strivo/msr/reader.h"

#include <optional>
#include <string>
#include <vector>

namespace strivo::msr {

// Internal to the library (a member class of an exported class would be
// exported with it).
struct __attribute__((visibility("hidden"))) DeviceSource::Impl {
    // A store file; empty for the default store.
    std::optional<std::string> path;
    // Or a table held in memory.
    std::optional<std::vector<DeviceEntry>> table;

    // The lookup Open uses; null for the default store (the control's own).
    opos::DeviceLookup Lookup() const;
};

}  // namespace strivo::msr
