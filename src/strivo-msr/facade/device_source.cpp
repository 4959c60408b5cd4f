// Device entries given by the program: the default store, another store
// file, or a table in memory.
#include "facade/device_source_impl.h"

#include "strivo/msr/device_entries.h"

namespace strivo::msr {

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return reg::Caseless()(a, b) == false && reg::Caseless()(b, a) == false;
}

}  // namespace

DeviceSource::DeviceSource(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
DeviceSource::DeviceSource(const DeviceSource&) = default;
DeviceSource& DeviceSource::operator=(const DeviceSource&) = default;
DeviceSource::~DeviceSource() = default;

DeviceSource DeviceSource::DefaultStore() { return DeviceSource(std::make_shared<const Impl>()); }

DeviceSource DeviceSource::StoreFile(std::string path)
{
    auto impl = std::make_shared<Impl>();
    impl->path = std::move(path);
    return DeviceSource(std::move(impl));
}

DeviceSource DeviceSource::Table(std::vector<DeviceEntry> entries)
{
    auto impl = std::make_shared<Impl>();
    impl->table = std::move(entries);
    return DeviceSource(std::move(impl));
}

opos::DeviceLookup DeviceSource::Impl::Lookup() const
{
    if (path) {
        return
            [entries = opos::DeviceEntries(reg::Store(*path))](
                const std::string& name, std::optional<opos::DeviceEntry>& entry) { return entries.Find(name, entry); };
    }
    if (table) {
        return [table = *table](const std::string& name, std::optional<opos::DeviceEntry>& entry) {
            entry.reset();
            for (const DeviceEntry& e : table) {
                if (SameName(e.logicalName, name)) {
                    entry = opos::DeviceEntry{e.logicalName, e.service, e.settings};
                    break;
                }
            }
            return reg::Status::Ok();
        };
    }
    return {};
}

}  // namespace strivo::msr
