#include "strivo-swipe/swipe_session.h"

#include "strivo-swipe/claim_holder.h"
#include "strivo-swipe/event_lines.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader_activity.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>

#include <poll.h>
#include <unistd.h>

namespace swipe {

namespace msr = strivo::msr;

namespace {

// How long Claim waits for another program to let the reader go.
constexpr std::int32_t kClaimTimeoutMs = 1000;

// Writes all of text; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void Say(const SessionIo& io, const std::string& text) { WriteAll(io.errFd, "strivo-swipe: " + text + "\n"); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool WriteFailed(std::mutex& mutex, const int& error)
{
    std::lock_guard lock(mutex);
    return error != 0;
}

// "1,2,3" for a TracksToRead mask.
std::string TrackList(std::int32_t mask)
{
    std::string out;
    for (int t = 1; t <= 4; ++t) {
        if (mask & (1 << (t - 1))) {
            out += (out.empty() ? "" : ",") + std::to_string(t);
        }
    }
    return out;
}

// Says why Open failed and what to do; returns the exit code.
int OpenFailed(const SessionIo& io, const std::string& name, msr::Result r)
{
    switch (r.code) {
    case OPOS_E_NOEXIST:
        Say(io, "no device entry named " + Quoted(name) +
                    "; \"strivo-devices list\" shows the logical names, \"strivo-devices set " + name +
                    " SERVICE [key=value ...]\" adds one");
        break;
    case OPOS_E_NOSERVICE:
        // The service says above what keeps it from starting and what to do
        // (the process that holds the port, the group or udev rule that
        // gives access to the device node, the setting to change); advice
        // given here could only guess.
        Say(io, "cannot open " + Quoted(name) +
                    ": its service did not start (OPOS_E_NOSERVICE); the message above, if any, says why and "
                    "what to do; \"strivo-devices show " +
                    name + "\" shows the entry's service and settings");
        break;
    default:
        Say(io, "cannot open " + Quoted(name) + " (" + msr::ResultCodeName(r.code) +
                    "); the message above, if any, says why");
    }
    return kExitDevice;
}

std::string NotConnected(const std::string& name, msr::Result r)
{
    return "the reader of " + Quoted(name) + " is not connected (" + msr::ResultCodeName(r.code) +
           "); plug it in or switch it on, then try again";
}

// Says why Claim failed and what to do; returns the exit code.
int ClaimFailed(const SessionIo& io, const std::string& name, msr::Result r)
{
    if (r.code == OPOS_E_TIMEOUT) {
        const std::string holder = ClaimHolder(name);
        Say(io, Quoted(name) + " is claimed by another program" +
                    (holder.empty() ? std::string() : " (" + holder + ")") +
                    "; end it or let it release the reader, then try again");
    } else if (r.code == OPOS_E_NOHARDWARE) {
        Say(io, NotConnected(name, r));
    } else {
        Say(io, "cannot claim " + Quoted(name) + " (" + msr::ResultCodeName(r.code) +
                    "); the message above, if any, says why");
    }
    return kExitDevice;
}

// Sets the properties the options give; on a refusal says which and
// returns false.
bool SetProperties(msr::Reader& reader, const Options& o, const SessionIo& io)
{
    const auto check = [&](msr::Result r, const std::string& option, const std::string& property,
                           const std::string& hint) {
        if (!r) {
            Say(io, Quoted(o.logicalName) + " refuses " + option + " (" + property + ", " +
                        msr::ResultCodeName(r.code) + ")" + hint);
        }
        return r.ok();
    };
    const auto yes = [](bool b) { return std::string(b ? "true" : "false"); };
    if (o.decodeData &&
        !check(reader.SetDecodeData(*o.decodeData), "--decode-data=" + yes(*o.decodeData), "DecodeData", "")) {
        return false;
    }
    if (o.transmitSentinels &&
        !check(reader.SetTransmitSentinels(*o.transmitSentinels), "--transmit-sentinels=" + yes(*o.transmitSentinels),
               "TransmitSentinels",
               reader.GetCapabilities().transmitSentinels
                   ? ""
                   : "; this reader does not send the sentinels (CapTransmitSentinels is false)")) {
        return false;
    }
    if (o.tracksToRead &&
        !check(reader.SetTracksToRead(*o.tracksToRead), "--tracks=" + TrackList(*o.tracksToRead), "TracksToRead", "")) {
        return false;
    }
    if (o.errorReportingType &&
        !check(reader.SetErrorReportingType(static_cast<msr::ErrorReportingType>(*o.errorReportingType)),
               "--error-reporting=" + std::string(*o.errorReportingType == MSR_ERT_TRACK ? "track" : "card"),
               "ErrorReportingType", "")) {
        return false;
    }
    if (o.binaryConversion) {
        static constexpr const char* kNames[] = {"none", "nibble", "decimal"};
        if (!check(reader.SetBinaryConversion(static_cast<msr::BinaryConversion>(*o.binaryConversion)),
                   "--binary-conversion=" + std::string(kNames[*o.binaryConversion]), "BinaryConversion", "")) {
            return false;
        }
    }
    // Every card is taken: the device stays enabled after a data event.
    if (!check(reader.SetAutoDisable(false), "AutoDisable false", "AutoDisable", "")) {
        return false;
    }
    // Power changes come as StatusUpdateEvent where the reader reports them.
    if (reader.GetCapabilities().powerReporting != OPOS_PR_NONE) {
        reader.SetPowerNotify(msr::PowerNotify::Enabled);
    }
    return true;
}

// The capture file of --record: a new file that only its owner reads (it
// holds card numbers), never one written over.
class RecordFile {
public:
    ~RecordFile()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // Creates the file; false with why.
    bool Create(const std::string& path, std::string& why)
    {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            return true;
        }
        why = errno == EEXIST ? "--record: " + Quoted(path) +
                                    " exists; give the name of a new file (a capture is "
                                    "never written over)"
                              : "--record: cannot create " + Quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    bool open() const { return fd_ >= 0; }
    // Writes a line; after a failure writes nothing more and error() says why.
    void Write(const std::string& line)
    {
        if (error_ == 0 && !WriteAll(fd_, line + "\n")) {
            error_ = errno;
        }
    }
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace

int RunSession(const Options& o, const msr::DeviceSource& source, const SessionIo& io)
{
    const std::string& name = o.logicalName;
    // The event lines come from this thread and the capture lines of --raw
    // from the reader's; each line is written whole.
    std::mutex outMutex;
    int writeError = 0;
    const auto print = [&](const std::string& line) {
        std::lock_guard lock(outMutex);
        if (writeError == 0 && !WriteAll(io.outFd, line + "\n")) {
            writeError = errno;
        }
    };
    RecordFile record;
    if (!o.record.empty()) {
        std::string why;
        if (!record.Create(o.record, why)) {
            Say(io, why);
            return kExitDevice;
        }
    }
    msr::Reader reader(source);
    msr::CaptureWriter capture(o.mask);
    std::unique_ptr<msr::ActivityWatch> watch;
    if (o.raw || record.open()) {
        watch = std::make_unique<msr::ActivityWatch>(name, [&](const msr::ReaderActivity& a) {
            for (const std::string& line : capture.Lines(a)) {
                if (o.raw) {
                    print(line);
                }
                if (record.open()) {
                    record.Write(line);
                }
            }
        });
    }
    if (msr::Result r = reader.Open(name); !r) {
        return OpenFailed(io, name, r);
    }
    if (msr::Result r = reader.Claim(kClaimTimeoutMs); !r) {
        reader.Close();
        return ClaimFailed(io, name, r);
    }
    if (!SetProperties(reader, o, io)) {
        reader.Close();
        return kExitUsage;
    }
    if (msr::Result r = reader.SetDeviceEnabled(true); !r) {
        reader.Close();
        Say(io, r.code == OPOS_E_NOHARDWARE ? NotConnected(name, r)
                                            : "cannot enable " + Quoted(name) + " (" + msr::ResultCodeName(r.code) +
                                                  "); the message above, if any, says why");
        return kExitDevice;
    }

    std::uint32_t events = 0;  // data and error events printed
    reader.OnData([&](const msr::DataEvent& e) {
        const TrackForm form{reader.DecodeData(), reader.GetBinaryConversion()};
        print(DataEventLine(e, reader.Data(), ReadCardProperties(reader), form, o.showAccount));
        ++events;
    });
    reader.OnError([&](msr::ErrorEvent& e) {
        print(ErrorEventLine(e));
        ++events;
    });
    reader.OnStatusUpdate([&](const msr::StatusUpdateEvent& e) { print(StatusUpdateEventLine(e)); });
    reader.OnDirectIO([&](msr::DirectIOEvent& e) { print(DirectIOEventLine(e)); });
    reader.SetDataEventEnabled(true);
    Say(io, "reading " + name + " (Ctrl+C to stop)");

    int exitCode = 0;
    while (true) {
        if ((o.count != 0 && events >= o.count) || WriteFailed(outMutex, writeError)) {
            break;
        }
        // After each data or error event the device has set
        // DataEventEnabled false; it is set again for the next card.
        if (!reader.DataEventEnabled()) {
            reader.SetDataEventEnabled(true);
        }
        pollfd fds[2] = {{msr::EventFd(), POLLIN, 0}, {io.stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Say(io, std::string("cannot wait for events: ") + std::strerror(errno));
            exitCode = kExitDevice;
            break;
        }
        if (fds[1].revents != 0) {
            exitCode = io.stopExitCode();
            break;
        }
        if (fds[0].revents != 0) {
            msr::DeliverEvents();
        }
    }
    if (WriteFailed(outMutex, writeError)) {
        Say(io, std::string("cannot write the output: ") + std::strerror(writeError));
        exitCode = kExitDevice;
    }
    reader.SetDataEventEnabled(false);
    reader.SetDeviceEnabled(false);
    reader.Release();
    reader.Close();
    watch.reset();
    if (record.error() != 0) {
        Say(io, "cannot write the capture " + Quoted(o.record) + ": " + std::strerror(record.error()));
        exitCode = kExitDevice;
    }
    return exitCode;
}

}  // namespace swipe
