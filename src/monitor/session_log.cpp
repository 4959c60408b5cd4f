// The reader monitor's record of a session (see session_log.h).
#include "monitor/session_log.h"

#include "strivo/msr/reader.h"

#include <algorithm>
#include <cstdio>

namespace monitor {

namespace msr = strivo::msr;
using Kind = msr::ReaderActivity::Kind;

namespace {

// "25 42 34 31": the hex of a chunk, a space between bytes.
std::string SpacedHex(const std::string& bytes)
{
    // Splits HexBytes' unspaced hex into two-character groups, so "25423431" becomes "25 42 34
    // 31". An empty chunk gives an empty string.
    const std::string hex = msr::HexBytes(bytes);
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        out += (i == 0 ? "" : " ") + hex.substr(i, 2);
    }
    return out;
}

std::string KeyAction(std::int32_t value)
{
    // A value of 0 is a release and 1 a press. Any other value, negative ones included, is shown
    // as a repeat.
    switch (value) {
    case 0:
        return "release";
    case 1:
        return "press";
    default:
        return "repeat";
    }
}

}  // namespace

void SessionLog::AddRow(std::vector<std::string>& out, std::string row)
{
    // The list gets a copy and out gets the original, so trimming never touches what the caller
    // receives. At kMaxRows (2000), each new row pushes out the oldest.
    rows_.push_back(row);
    while (rows_.size() > kMaxRows) {
        rows_.pop_front();
    }
    out.push_back(std::move(row));
}

void SessionLog::Keep(const msr::ReaderActivity& a)
{
    // A connection keeps its reason where a chunk keeps its bytes.
    kept_.push_back({a.kind, a.atUs, a.kind == Kind::Connection ? a.why : a.bytes, a.keyName, a.keyCode, a.keyValue,
                     a.typed, a.present,
                     a.kind == Kind::Stripe ? std::make_shared<const msr::ReaderActivity>(a) : nullptr});
    // Entries arrive one at a time, so one pop holds kept_ at kMaxKept (50000). Each entry dropped
    // this way is counted in letGo_.
    if (kept_.size() > kMaxKept) {
        kept_.pop_front();
        ++letGo_;
    }
}

std::string SessionLog::Delta(std::int64_t atUs)
{
    std::string out = "+";
    if (lastInputUs_) {
        char text[32];
        // Rounds to the nearest millisecond: 1499 us after the last input gives "+1 ms", and 1500
        // us gives "+2 ms".
        std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>((atUs - *lastInputUs_ + 500) / 1000));
        out += text;
    } else {
        out += "0 ms";
    }
    // Each chunk, key or stripe becomes the reference for the next one's delta. The first one
    // after an Opened shows "+0 ms".
    lastInputUs_ = atUs;
    return out;
}

std::vector<std::string> SessionLog::Take(const msr::ReaderActivity& a)
{
    std::vector<std::string> out;
    switch (a.kind) {
    case Kind::Opened:
        // An Opened starts a new capture: the kept inputs, the let-go count, the timing and the
        // swipe state restart. The list rows and counters go on until Clear.
        opened_ = a;
        logicalName_ = a.logicalName;
        kept_.clear();
        letGo_ = 0;
        lastInputUs_.reset();
        inSwipe_ = false;
        presence_ = Presence::Present;
        AddRow(out, "Opened " + a.logicalName + ": " + ReaderName());
        break;
    case Kind::Closed:
        // opened_ stays set, so ReaderName and Capture still work after the close.
        presence_ = Presence::NotOpen;
        AddRow(out, "Closed " + a.logicalName);
        break;
    case Kind::Connection:
        presence_ = a.present ? Presence::Present : Presence::Absent;
        absentWhy_ = a.why;
        // A change of presence ends any swipe in progress, so the next typed input begins a new
        // one.
        inSwipe_ = false;
        AddRow(out, a.present ? "Reader present" : "Reader absent: " + a.why);
        // Before the first Opened nothing is kept, since a capture begins with the Opened header.
        if (opened_) {
            Keep(a);
        }
        break;
    case Kind::Chunk:
    case Kind::Key: {
        // One byte alone right after ETX is most likely the reader's check
        // byte, which the framing drops: it begins no swipe.
        const bool checkByte = a.kind == Kind::Chunk && afterEtx_ && a.bytes.size() == 1;
        // Any chunk or key clears the flag, so only the first input after an ETX end can count as
        // the check byte.
        afterEtx_ = false;
        // An empty chunk, or a key that yields no character (typed 0), begins no swipe.
        const bool typed = a.kind == Kind::Chunk ? !a.bytes.empty() : a.typed != 0;
        if (typed && !inSwipe_ && !checkByte) {
            inSwipe_ = true;
            AddRow(out, "Swipe begins");
        }
        const std::string delta = Delta(a.atUs);
        if (a.kind == Kind::Chunk) {
            AddRow(out, delta + "  " + std::to_string(a.bytes.size()) + " bytes  " + SpacedHex(a.bytes) + "  " +
                            msr::DescribeBytes(a.bytes) + (checkByte ? "  (the check byte after ETX)" : ""));
        } else {
            std::string row = delta + "  " + a.keyName + " " + KeyAction(a.keyValue);
            if (a.typed != 0) {
                row += "  " + SpacedHex(std::string(1, a.typed)) + "  " + msr::DescribeBytes(std::string(1, a.typed));
            }
            AddRow(out, row);
        }
        if (opened_) {
            Keep(a);
        }
        break;
    }
    case Kind::Stripe: {
        // A reader that hands on the stripe's tracks as read: one row with
        // each track's stored bytes.
        std::string row = Delta(a.atUs) + "  stripe:";
        bool any = false;
        // Empty tracks are left out. A stripe with no track at all reads "stripe: nothing
        // recorded".
        for (std::size_t t = 0; t < 3; ++t) {
            if (!a.stripe[t].empty()) {
                row += " track " + std::to_string(t + 1) + " " + std::to_string(a.stripe[t].size()) + " bytes " +
                       SpacedHex(a.stripe[t]) + ";";
                any = true;
            }
        }
        AddRow(out, any ? row : row + " nothing recorded");
        if (opened_) {
            Keep(a);
        }
        break;
    }
    case Kind::SwipeEnded:
        inSwipe_ = false;
        // Only an end whose reason is exactly "ETX" arms the check-byte test for the next chunk.
        afterEtx_ = a.why == "ETX";
        AddRow(out, "Swipe ends (" + a.why + "): " + std::to_string(a.bytes.size()) + " characters");
        break;
    case Kind::Outcome: {
        // Each outcome counts as a swipe, whether delivered or dropped. A dropped one still counts
        // its tracks, and its rows carry the prefix.
        ++counters_.swipes;
        if (!a.delivered) {
            ++counters_.dropped;
        }
        const std::string prefix = a.delivered ? "" : "Dropped (the device is not enabled): ";
        // A swipe that failed as a whole counts as unreadable, never as good, and its tracks are
        // not looked at.
        if (a.failed) {
            ++counters_.failedSwipes;
            lastFailure_ = a.why;
            AddRow(out, prefix + "Swipe failed: " + a.why);
            break;
        }
        // The swipe is good only if no present track has an error, so a swipe with no present
        // track counts as good. Swipes therefore equal good plus unreadable plus those with a
        // failed track.
        bool allGood = true;
        for (std::size_t t = 0; t < a.tracks.size(); ++t) {
            const msr::ReaderActivity::Track& track = a.tracks[t];
            if (!track.present) {
                continue;
            }
            const std::string name = "Track " + std::to_string(t + 1);
            if (track.error == 0) {
                ++counters_.good[t];
                AddRow(out, prefix + name + ": good, " + std::to_string(track.length) + " characters");
            } else {
                ++counters_.failed[t];
                allGood = false;
                // Reasons name their track ("track 2: parity error ...").
                lastFailure_ = track.reason.rfind("track ", 0) == 0 ? track.reason : name + ": " + track.reason;
                AddRow(out, prefix + name + ": error " + std::to_string(track.error) + " " +
                                msr::TrackErrorName(track.error) + ": " + track.reason);
            }
        }
        if (allGood) {
            ++counters_.goodSwipes;
        }
        break;
    }
    }
    return out;
}

std::string SessionLog::CountersText() const
{
    const Counters& c = counters_;
    std::string text = "Swipes " + std::to_string(c.swipes) + ": " + std::to_string(c.goodSwipes) + " good, " +
                       std::to_string(c.failedSwipes) + " unreadable, " + std::to_string(c.dropped) + " dropped";
    for (std::size_t t = 0; t < 3; ++t) {
        text += "; track " + std::to_string(t + 1) + ": " + std::to_string(c.good[t]) + " good, " +
                std::to_string(c.failed[t]) + " failed";
    }
    return text;
}

std::string SessionLog::ReaderName() const
{
    if (!opened_) {
        return "";
    }
    // For example, service S, port P and layout L give "S on P, layout L". An empty port or layout
    // is left out.
    std::string name = opened_->service;
    if (!opened_->port.empty()) {
        name += " on " + opened_->port;
    }
    if (!opened_->layout.empty()) {
        name += ", layout " + opened_->layout;
    }
    return name;
}

std::string SessionLog::PresenceText() const
{
    switch (presence_) {
    case Presence::Present:
        return "present";
    case Presence::Absent:
        return absentWhy_.empty() ? "absent" : "absent: " + absentWhy_;
    case Presence::NotOpen:
        break;
    }
    return "not open";
}

std::string SessionLog::Capture(bool masked) const
{
    // Without an Opened there is no header and so no capture. With one but nothing kept, only the
    // header is written.
    if (!opened_) {
        return "";
    }
    msr::CaptureWriter writer(masked);
    std::string out;
    const auto add = [&](const msr::ReaderActivity& a) {
        for (const std::string& line : writer.Lines(a)) {
            out += line + "\n";
        }
    };
    msr::ReaderActivity header = *opened_;
    if (!kept_.empty()) {
        // The header's time is never later than the first kept input's, so times in the file never
        // go back from the header.
        header.atUs = std::min(header.atUs, kept_.front().atUs);
    }
    add(header);
    for (const Kept& k : kept_) {
        if (k.stripe != nullptr) {
            add(*k.stripe);
            continue;
        }
        // Rebuilds the activity by undoing Keep: a connection's reason goes back into why, and
        // anything else's into bytes. The logical name comes from the open reader, since Kept
        // holds none.
        msr::ReaderActivity a;
        a.kind = k.kind;
        a.logicalName = opened_->logicalName;
        a.atUs = k.atUs;
        (k.kind == Kind::Connection ? a.why : a.bytes) = k.bytes;
        a.keyName = k.keyName;
        a.keyCode = k.code;
        a.keyValue = k.value;
        a.typed = k.typed;
        a.present = k.present;
        add(a);
    }
    return out;
}

void SessionLog::Clear()
{
    // The capture, presence and timing are left alone, so a capture saved after Clear still holds
    // the earlier inputs.
    rows_.clear();
    counters_ = {};
    lastFailure_.clear();
}

std::size_t SessionLog::ApproxBytes() const
{
    std::size_t bytes = sizeof *this;
    for (const std::string& row : rows_) {
        bytes += sizeof row + row.capacity();
    }
    for (const Kept& k : kept_) {
        // Only capacities above 15 are added, on the view that shorter strings fit inside the
        // object already counted in sizeof k. keyName and stripes are not counted.
        bytes += sizeof k + (k.bytes.capacity() > 15 ? k.bytes.capacity() : 0);
    }
    return bytes;
}

}  // namespace monitor
