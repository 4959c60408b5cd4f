// The built-in services, registered by their own files.
#include "readers/built_in_readers.h"

#include "strivo/msr/control_class.h"

namespace opos {

void RegisterBuiltInServices()
{
    ServiceFactory& factory = ServiceFactory::Instance();
    RegisterSimulatedReader(factory);
    RegisterSerialReader(factory);
    RegisterWedgeReader(factory);
    RegisterReplayReader(factory);
}

}  // namespace opos
