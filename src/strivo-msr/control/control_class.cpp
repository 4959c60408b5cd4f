// Registration of the MSR control class (the built-in services register in
// readers/built_in_readers.cpp).
#include "strivo/msr/control_class.h"

#include "control/msr_control.h"
#include "strivo/com/class_table.h"

namespace opos {

void RegisterMsrControlClass()
{
    com::ClassTable::Instance().Register(kMsrClsid, [] { return std::make_unique<MsrControl>(); });
    RegisterBuiltInServices();
}

void WaitForControlDeviceThreads() { MsrControl::WaitForDeviceThreads(); }

}  // namespace opos
