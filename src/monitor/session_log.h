// What the reader monitor keeps of a reader's activity, without widgets: the
// running list in words, the counters, the reader's presence and last
// failure, and the chunks or keys for a capture. Bounded whatever runs
// through it: the list keeps its last kMaxRows rows, the capture its last
// kMaxKept chunks or keys (saying how many earlier ones it let go).
#pragma once

#include "strivo/msr/reader_activity.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace monitor {

struct Counters {
    std::uint64_t swipes = 0;        // swipes read, good or not
    std::uint64_t goodSwipes = 0;    // read with no track failed
    std::uint64_t failedSwipes = 0;  // nothing could be told apart
    std::uint64_t dropped = 0;       // not handed on: the device was not enabled
    std::array<std::uint64_t, 3> good{};
    std::array<std::uint64_t, 3> failed{};
};

enum class Presence { NotOpen, Present, Absent };

class SessionLog {
public:
    static constexpr std::size_t kMaxRows = 2000;
    static constexpr std::size_t kMaxKept = 50000;

    // Takes one activity; returns the rows it adds to the list.
    std::vector<std::string> Take(const strivo::msr::ReaderActivity& a);

    const std::deque<std::string>& Rows() const { return rows_; }
    const Counters& counters() const { return counters_; }
    // "Swipes: 3 (dropped 1); track 1: 2 good, 1 failed; ..."
    std::string CountersText() const;
    Presence presence() const { return presence_; }
    // "Strivo.SerialMSR on /dev/ttyACM0" ("" while no reader is open).
    std::string ReaderName() const;
    // The logical name of the reader open or last open.
    const std::string& LogicalName() const { return logicalName_; }
    // "present", "absent: why", "not open".
    std::string PresenceText() const;
    // The reason of the last failed read ("" for none).
    const std::string& LastFailure() const { return lastFailure_; }

    // Whether a capture can be made (a serial or keyboard reader was open).
    bool CanCapture() const { return opened_.has_value() && !kept_.empty(); }
    // The capture file's text of what is kept.
    std::string Capture(bool masked) const;
    // How many chunks or keys the capture let go (the oldest).
    std::uint64_t LetGo() const { return letGo_; }

    // Empties the list and the counters; the reader's state stays.
    void Clear();
    // The memory the kept rows and inputs take, roughly (for the benchmark).
    std::size_t ApproxBytes() const;

private:
    struct Kept {
        strivo::msr::ReaderActivity::Kind kind;
        std::int64_t atUs = 0;
        std::string bytes;
        std::string keyName;
        std::uint16_t code = 0;
        std::int32_t value = 0;
        char typed = 0;
        bool present = false;
        std::shared_ptr<const strivo::msr::ReaderActivity> stripe;  // a Stripe's tracks
    };
    void AddRow(std::vector<std::string>& out, std::string row);
    void Keep(const strivo::msr::ReaderActivity& a);
    std::string Delta(std::int64_t atUs);

    std::deque<std::string> rows_;
    Counters counters_;
    Presence presence_ = Presence::NotOpen;
    std::string absentWhy_;
    std::string logicalName_;
    std::optional<strivo::msr::ReaderActivity> opened_;
    std::string lastFailure_;
    std::optional<std::int64_t> lastInputUs_;
    bool inSwipe_ = false;
    bool afterEtx_ = false;  // the last swipe ended at ETX and nothing came since
    std::deque<Kept> kept_;
    std::uint64_t letGo_ = 0;
};

}  // namespace monitor
