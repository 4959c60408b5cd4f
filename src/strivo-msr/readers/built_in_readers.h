// The kinds of reader this library brings. Each kind registers its service
// (its name, its maker and its settings check) in the function beside its
// code; RegisterBuiltInServices (strivo/msr/control_class.h) calls them all.
// A new kind of reader adds its file pair here, one function below and its
// call in built_in_readers.cpp.
#pragma once

#include "strivo/msr/service_factory.h"

namespace opos {

void RegisterSimulatedReader(ServiceFactory& factory);  // simulated_reader.cpp
void RegisterSerialReader(ServiceFactory& factory);     // serial_reader.cpp
void RegisterWedgeReader(ServiceFactory& factory);      // wedge_reader.cpp
void RegisterReplayReader(ServiceFactory& factory);     // replay_reader.cpp

}  // namespace opos
