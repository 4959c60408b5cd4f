// The table of service objects this process can start, by service name (the
// default value of a device entry, e.g. "Strivo.SimulatedMSR").
#pragma once

#include "strivo/msr/export.h"

#include "strivo/msr/msr_service.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace opos {

using ServiceMaker = std::function<std::unique_ptr<MsrService>()>;
// Checks a device entry's settings for a service: false with why naming the
// bad setting and the values it takes.
using SettingsCheck = std::function<bool(const ServiceSettings& settings, std::string& why)>;

class STRIVO_MSR_API ServiceFactory {
public:
    static ServiceFactory& Instance();

    // Names compare exactly. A second registration replaces the first. The
    // check, when given, is what the service itself demands of its settings
    // at Open, so that a tool writing an entry can refuse bad ones at once.
    void Register(const std::string& serviceName, ServiceMaker maker, SettingsCheck check = {});
    void Unregister(const std::string& serviceName);
    // Null when no service of that name is registered or its maker fails.
    std::unique_ptr<MsrService> Create(const std::string& serviceName) const;
    std::vector<std::string> Names() const;
    // Runs the service's settings check. True when the settings pass, and
    // also when the service is unknown or registered without a check (there
    // is nothing to check them against).
    bool CheckSettings(const std::string& serviceName, const ServiceSettings& settings, std::string& why) const;

private:
    ServiceFactory() = default;
    struct Impl;
    Impl& impl() const;
};

}  // namespace opos
