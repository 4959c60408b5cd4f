#include "control/msr_statistics.h"

#include "strivo/msr/opos_constants.h"

#include <algorithm>
#include <charconv>

namespace opos {

namespace {

std::mutex g_devicesMutex;

std::map<std::string, std::shared_ptr<MsrStatistics>>& Devices()
{
    static std::map<std::string, std::shared_ptr<MsrStatistics>> devices;
    return devices;
}

std::vector<std::string> MakeNames()
{
    std::vector<std::string> names = {"GoodReadCount", "FailedReadCount", "UnreadableCardCount"};
    for (int t = 1; t <= 4; ++t) {
        names.push_back("MissingStartSentinelTrack" + std::to_string(t) + "Count");
        names.push_back("ParityLRCErrorTrack" + std::to_string(t) + "Count");
    }
    return names;
}

std::string Trim(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    const std::size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s, char by)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(by, from);
        out.push_back(Trim(s.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos) {
            return out;
        }
        from = at + 1;
    }
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t') {
                out += ch;
            }
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<MsrStatistics> MsrStatistics::ForDevice(const std::string& logicalName)
{
    std::lock_guard lock(g_devicesMutex);
    auto& slot = Devices()[logicalName];
    if (!slot) {
        slot = std::make_shared<MsrStatistics>();
    }
    return slot;
}

const std::vector<std::string>& MsrStatistics::Names()
{
    static const std::vector<std::string> names = MakeNames();
    return names;
}

void MsrStatistics::CountSwipe(bool failed, const std::array<std::int32_t, 4>& trackErrors)
{
    std::lock_guard lock(mutex_);
    bool anyError = failed;
    for (std::size_t t = 0; t < 4; ++t) {
        const std::string track = std::to_string(t + 1);
        if (trackErrors[t] == OPOS_EMSR_START) {
            ++counts_["MissingStartSentinelTrack" + track + "Count"];
        } else if (trackErrors[t] == OPOS_EMSR_PARITY || trackErrors[t] == OPOS_EMSR_LRC) {
            ++counts_["ParityLRCErrorTrack" + track + "Count"];
        }
        anyError = anyError || trackErrors[t] != 0;
    }
    ++counts_[anyError ? "FailedReadCount" : "GoodReadCount"];
    if (failed) {
        ++counts_["UnreadableCardCount"];
    }
}

bool MsrStatistics::Select(const std::string& request, std::vector<std::string>& names)
{
    // "" alone is every statistic; within a list an empty name (a trailing
    // comma) is a mistake, not "all". Each statistic is given once, in the
    // order of Names(), however often the request names it.
    std::vector<bool> chosen(Names().size(), false);
    const std::vector<std::string> parts = Trim(request).empty() ? std::vector<std::string>{"U_"} : Split(request, ',');
    for (const std::string& name : parts) {
        if (name == "U_") {
            chosen.assign(chosen.size(), true);
        } else if (name == "M_") {
            // No statistic of the maker's own.
        } else if (const auto found = std::find(Names().begin(), Names().end(), name); found != Names().end()) {
            chosen[static_cast<std::size_t>(found - Names().begin())] = true;
        } else {
            return false;
        }
    }
    names.clear();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]) {
            names.push_back(Names()[i]);
        }
    }
    return true;
}

std::int32_t MsrStatistics::Retrieve(const std::string& request, const StatisticsEquipment& equipment,
                                     std::string& xml) const
{
    std::vector<std::string> names;
    if (!Select(request, names)) {
        return OPOS_E_ILLEGAL;
    }
    std::lock_guard lock(mutex_);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UPOSStat version=\"1.16.0\">\n";
    out += "  <Event>\n    <Parameter>\n      <Name>RequestedStatistic</Name>\n      <Value>" + Escape(request) +
           "</Value>\n    </Parameter>\n  </Event>\n";
    out += "  <Equipment>\n    <UnifiedPOSVersion>1.16</UnifiedPOSVersion>\n    <DeviceCategory UPOS=\"MSR\"/>\n";
    out += "    <ManufacturerName>" + Escape(equipment.manufacturerName) + "</ManufacturerName>\n";
    out += "    <ModelName>" + Escape(equipment.modelName) + "</ModelName>\n";
    out += "    <SerialNumber/>\n    <ManufactureDate/>\n    <MechanicalRevision/>\n    <FirmwareRevision/>\n";
    out += "    <Interface>" + Escape(equipment.interfaceName) + "</Interface>\n    <InstallationDate/>\n";
    out += "  </Equipment>\n";
    for (const std::string& name : names) {
        const auto found = counts_.find(name);
        out += "  <Parameter>\n    <Name>" + name + "</Name>\n    <Value>" +
               std::to_string(found == counts_.end() ? 0 : found->second) + "</Value>\n  </Parameter>\n";
    }
    xml = out + "</UPOSStat>\n";
    return OPOS_SUCCESS;
}

std::int32_t MsrStatistics::Reset(const std::string& request)
{
    std::vector<std::string> names;
    if (!Select(request, names)) {
        return OPOS_E_ILLEGAL;
    }
    std::lock_guard lock(mutex_);
    for (const std::string& name : names) {
        counts_[name] = 0;
    }
    return OPOS_SUCCESS;
}

std::int32_t MsrStatistics::Update(const std::string& namesAndValues)
{
    std::map<std::string, std::uint64_t> changes;
    for (const std::string& part : Split(namesAndValues, ',')) {
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos) {
            return OPOS_E_ILLEGAL;
        }
        const std::string value = Trim(part.substr(eq + 1));
        std::uint64_t v = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (value.empty() || ec != std::errc() || ptr != value.data() + value.size()) {
            return OPOS_E_ILLEGAL;
        }
        std::vector<std::string> names;
        if (!Select(Trim(part.substr(0, eq)), names)) {
            return OPOS_E_ILLEGAL;
        }
        for (const std::string& name : names) {
            changes[name] = v;
        }
    }
    std::lock_guard lock(mutex_);
    for (const auto& [name, v] : changes) {
        counts_[name] = v;
    }
    return OPOS_SUCCESS;
}

std::uint64_t MsrStatistics::Count(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}

}  // namespace opos
