// The process-wide table of service makers.
#include "strivo/msr/service_factory.h"

#include "readers/activity_hub.h"

#include <map>
#include <mutex>

namespace opos {

struct ServiceFactory::Impl {
    mutable std::mutex mutex;
    std::map<std::string, ServiceMaker> makers;
    std::map<std::string, SettingsCheck> checks;
};

ServiceFactory& ServiceFactory::Instance()
{
    static ServiceFactory factory;
    return factory;
}

ServiceFactory::Impl& ServiceFactory::impl() const
{
    static Impl impl;
    return impl;
}

void ServiceFactory::Register(const std::string& serviceName, ServiceMaker maker, SettingsCheck check)
{
    std::lock_guard lock(impl().mutex);
    impl().makers[serviceName] = std::move(maker);
    impl().checks[serviceName] = std::move(check);
}

void ServiceFactory::Unregister(const std::string& serviceName)
{
    std::lock_guard lock(impl().mutex);
    impl().makers.erase(serviceName);
    impl().checks.erase(serviceName);
}

bool ServiceFactory::CheckSettings(const std::string& serviceName, const ServiceSettings& settings,
                                   std::string& why) const
{
    SettingsCheck check;
    {
        std::lock_guard lock(impl().mutex);
        auto it = impl().checks.find(serviceName);
        if (it == impl().checks.end() || !it->second) {
            return true;
        }
        check = it->second;
    }
    return check(settings, why);
}

std::unique_ptr<MsrService> ServiceFactory::Create(const std::string& serviceName) const
{
    ServiceMaker maker;
    {
        std::lock_guard lock(impl().mutex);
        auto it = impl().makers.find(serviceName);
        if (it == impl().makers.end()) {
            return nullptr;
        }
        maker = it->second;
    }
    // Every service reports its opening, connection and outcomes to the
    // watches of reader activity.
    return maker ? WithActivity(maker(), serviceName) : nullptr;
}

std::vector<std::string> ServiceFactory::Names() const
{
    std::lock_guard lock(impl().mutex);
    std::vector<std::string> names;
    for (const auto& [name, maker] : impl().makers) {
        names.push_back(name);
    }
    return names;
}

}  // namespace opos
