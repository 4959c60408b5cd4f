// Registration of the MSR control class and the built-in services.
#include "strivo/msr/control_class.h"

#include "opos/control/msr_control.h"
#include "opos/services/serial_reader.h"
#include "opos/services/wedge_reader.h"
#include "strivo/com/class_table.h"
#include "strivo/msr/device_entries.h"
#include "strivo/msr/service_factory.h"
#include "strivo/msr/simulated_reader.h"

namespace opos {

void RegisterMsrControlClass()
{
    // Each creation of kMsrClsid makes a fresh MsrControl. The services are registered in the same
    // call, so the control's Open can find them in the factory by name.
    com::ClassTable::Instance().Register(kMsrClsid, [] { return std::make_unique<MsrControl>(); });
    RegisterBuiltInServices();
}

void WaitForControlDeviceThreads()
{
    // Delegates to DeviceThread::WaitAllIdle through MsrControl.
    MsrControl::WaitForDeviceThreads();
}

void RegisterBuiltInServices()
{
    ServiceFactory::Instance().Register(
        kSimulatedServiceName, [] { return SimulatedReader::MakeService(); }, SimulatedReader::CheckSettings);
    ServiceFactory::Instance().Register(
        kSerialServiceName, [] { return MakeSerialService(); },
        [](const ServiceSettings& settings, std::string& why) {
            // The checker only validates: the settings are parsed into a throwaway struct, and
            // only the result and why are returned.
            SerialSettings unused;
            return ParseSerialSettings(settings, unused, why);
        });
    ServiceFactory::Instance().Register(
        kWedgeServiceName, [] { return MakeWedgeService(); },
        [](const ServiceSettings& settings, std::string& why) {
            // The same check as for the serial service, with WedgeSettings.
            WedgeSettings unused;
            return ParseWedgeSettings(settings, unused, why);
        });
}

}  // namespace opos
