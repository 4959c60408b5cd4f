// The device statistics of a reader: how many swipes it read, how many
// failed and why, kept per logical device for the life of the process (every
// control that opens the device adds to and reads the same counts), and
// given out as the XML document of device statistics that programs parse:
//
//   <UPOSStat version="1.16.0">
//     <Event><Parameter><Name>RequestedStatistic</Name><Value>GoodReadCount</Value></Parameter></Event>
//     <Equipment>...<DeviceCategory UPOS="MSR"/>...</Equipment>
//     <Parameter><Name>GoodReadCount</Name><Value>12</Value></Parameter>
//   </UPOSStat>
//
// The statistics are those of a magnetic stripe reader that reads only:
// GoodReadCount, FailedReadCount, UnreadableCardCount and, for tracks 1
// to 4, MissingStartSentinelTrackNCount and ParityLRCErrorTrackNCount. A
// request names them separated by commas, or is "" (all of them), "U_"
// (all defined by the device model: the same here) or "M_" (all of the
// maker's own: none here).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace opos {

// What Equipment says of the device.
struct StatisticsEquipment {
    std::string manufacturerName;
    std::string modelName;
    std::string interfaceName;  // how the reader is attached ("serial", "keyboard wedge", "simulated")
};

class MsrStatistics {
public:
    // The statistics of a logical device, made on first use (names compare
    // exactly).
    static std::shared_ptr<MsrStatistics> ForDevice(const std::string& logicalName);

    // Counts one swipe the device took: failed as a whole (no track could
    // be read), or with each track's code (0, OPOS_EMSR_START ..
    // OPOS_EMSR_LRC or OPOS_E_FAILURE) for the tracks read.
    void CountSwipe(bool failed, const std::array<std::int32_t, 4>& trackErrors);

    // The statistics' names, in the order they are given out.
    static const std::vector<std::string>& Names();

    // The XML document for a request ("" for all); OPOS_E_ILLEGAL with no
    // document for a name that is not a statistic.
    std::int32_t Retrieve(const std::string& request, const StatisticsEquipment& equipment, std::string& xml) const;
    // Sets the statistics a request names to 0.
    std::int32_t Reset(const std::string& request);
    // Sets statistics to values: "Name=value,Name=value", where a name may
    // also be "" (every statistic), "U_" or "M_"; a value is a whole number
    // from 0. Nothing changes when any part is wrong (OPOS_E_ILLEGAL).
    std::int32_t Update(const std::string& namesAndValues);

    // One statistic's count (for tests and the typed Reader); 0 for an
    // unknown name.
    std::uint64_t Count(const std::string& name) const;

private:
    // The names a request selects; false for an unknown name.
    static bool Select(const std::string& request, std::vector<std::string>& names);

    mutable std::mutex mutex_;
    std::map<std::string, std::uint64_t> counts_;
};

}  // namespace opos
