// The reading thread, power state and lifecycle shared by the serial and the
// keyboard-wedge services.
#include "readers/port_reader_service.h"

#include "log/library_log.h"
#include "readers/activity_hub.h"
#include "strivo/msr/opos_constants.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace opos {

namespace {

std::atomic<std::int64_t> g_reopenMs{1000};

}  // namespace

void PortReaderService::SetReopenInterval(std::chrono::milliseconds interval) { g_reopenMs = interval.count(); }

void PortReaderService::Report(const std::string& text, strivo::msr::LogLevel level) const
{
    strivo::msr::Log(level, ServiceName(), logicalName_, text);
}

std::int32_t PortReaderService::Open(const std::string& logicalName, const ServiceSettings& settings,
                                     MsrServiceListener* listener)
{
    if (open_) {
        return OPOS_E_ILLEGAL;
    }
    logicalName_ = logicalName;
    std::string why;
    if (!Configure(settings, why)) {
        Report(why + "; change the device entry with \"strivo-devices set " + logicalName + " " + ServiceName() +
                   " key=value ...\"",
               strivo::msr::LogLevel::Error);
        return OPOS_E_ILLEGAL;
    }
    int fd = OpenPort(why);
    // A reader whose port or input node is not there (not plugged in yet)
    // does not stop the service: it starts off line, and its reading thread
    // takes the reader when the node appears. Any other failure (no access,
    // not a tty, in use) needs the user to act, and fails Open.
    const bool absent = fd < 0 && PortMissing();
    if (fd < 0 && !absent) {
        Report(why, strivo::msr::LogLevel::Error);
        return OPOS_E_NOHARDWARE;
    }
    if (absent) {
        Report(why + "; the service waits for it and takes the reader when it appears");
    }
    std::array<int, 2> pipeFds{};
    if (::pipe2(pipeFds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        Report(std::string("cannot make the stop pipe of the reading thread: ") + std::strerror(errno),
               strivo::msr::LogLevel::Error);
        ::close(fd);
        return OPOS_E_FAILURE;
    }
    stopRead_ = pipeFds[0];
    stopWrite_ = pipeFds[1];
    fd_ = fd;
    listener_ = listener;
    power_ = absent ? OPOS_PS_OFF : OPOS_PS_ONLINE;
    claimed_ = false;
    enabled_ = false;
    open_ = true;
    // Reported before the reading thread starts, so that the reader's
    // connection comes before its first bytes.
    PublishConnection(logicalName_, !absent, absent ? why : "");
    thread_ = std::thread([this] { Run(); });
    return OPOS_SUCCESS;
}

void PortReaderService::Close()
{
    if (thread_.joinable()) {
        const char stop = 1;
        while (::write(stopWrite_, &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    {
        std::lock_guard lock(portMutex_);
        if (fd_ >= 0) {
            if (enabled_) {
                std::string why;
                HoldPort(fd_, false, why);
            }
            ::close(fd_);
            fd_ = -1;
        }
    }
    for (int* p : {&stopRead_, &stopWrite_}) {
        if (*p >= 0) {
            ::close(*p);
            *p = -1;
        }
    }
    enabled_ = false;
    claimed_ = false;
    power_ = OPOS_PS_OFF;
    listener_ = nullptr;
    open_ = false;
}

std::int32_t PortReaderService::Claim()
{
    if (!open_) {
        return OPOS_E_CLOSED;
    }
    if (power_ != OPOS_PS_ONLINE) {
        return OPOS_E_NOHARDWARE;
    }
    claimed_ = true;
    return OPOS_SUCCESS;
}

void PortReaderService::Release()
{
    if (enabled_) {
        Enable(false);
    }
    claimed_ = false;
}

std::int32_t PortReaderService::Enable(bool enable)
{
    if (!open_) {
        return OPOS_E_CLOSED;
    }
    std::lock_guard lock(portMutex_);
    std::string why;
    if (!enable) {
        if (enabled_ && fd_ >= 0) {
            HoldPort(fd_, false, why);
        }
        enabled_ = false;
        return OPOS_SUCCESS;
    }
    if (power_ != OPOS_PS_ONLINE || fd_ < 0) {
        return OPOS_E_NOHARDWARE;
    }
    if (!enabled_ && !HoldPort(fd_, true, why)) {
        Report(why, strivo::msr::LogLevel::Error);
        return OPOS_E_FAILURE;
    }
    resetInput_ = true;
    enabled_ = true;
    return OPOS_SUCCESS;
}

std::int32_t PortReaderService::PowerState() const { return power_; }

bool PortReaderService::PortMissing() const
{
    // stat follows links, so a /dev/serial/by-id link whose device has gone
    // counts as missing too.
    struct stat st {};
    return ::stat(PortName().c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool PortReaderService::PortConnected(const std::string& level, std::string& text) const
{
    if (fd_ < 0) {
        text = level + " HCheck: Failed, the reader on " + PortName() + " is not connected";
        return false;
    }
    // A hangup not yet seen by the reading thread counts as gone too.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        text = level + " HCheck: Failed, " + PortName() + " reports a hangup or an error";
        return false;
    }
    return true;
}

std::int32_t PortReaderService::CheckHealth(std::int32_t level, std::string& text)
{
    switch (level) {
    case OPOS_CH_INTERNAL: {
        if (!open_ || !thread_.joinable()) {
            text = "Internal HCheck: Failed, the service is not running";
            return OPOS_E_FAILURE;
        }
        std::lock_guard lock(portMutex_);
        if (!PortConnected("Internal", text)) {
            return OPOS_E_NOHARDWARE;
        }
        text = "Internal HCheck: Successful";
        return OPOS_SUCCESS;
    }
    case OPOS_CH_EXTERNAL: {
        std::lock_guard lock(portMutex_);
        if (!PortConnected("External", text)) {
            return OPOS_E_NOHARDWARE;
        }
        std::string why;
        if (!ProbePort(fd_, why)) {
            text = "External HCheck: Failed, " + why;
            return OPOS_E_NOHARDWARE;
        }
        text = "External HCheck: Successful, " + PortName() + " is open and readable";
        return OPOS_SUCCESS;
    }
    case OPOS_CH_INTERACTIVE:
        text = "Interactive HCheck: Not supported, swipe a card with the device enabled to test the reader";
        return OPOS_E_ILLEGAL;
    default:
        return OPOS_E_ILLEGAL;
    }
}

std::int32_t PortReaderService::DirectIO(std::int32_t command, std::int32_t& /*data*/, std::string& /*text*/)
{
    return command == 0 ? OPOS_SUCCESS : OPOS_E_ILLEGAL;
}

bool PortReaderService::WaitForStop(std::chrono::milliseconds timeout) const
{
    pollfd p{stopRead_, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    return r > 0;
}

void PortReaderService::GoOffline(const std::string& why)
{
    {
        std::lock_guard lock(portMutex_);
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // A node that is gone was unplugged (off); one still there hung up or
    // stopped answering (off line).
    power_ = PortMissing() ? OPOS_PS_OFF : OPOS_PS_OFFLINE;
    ResetInput();
    Report(PortName() + " went away (" + why + "); trying to open it again every " + std::to_string(g_reopenMs.load()) +
           " ms");
    PublishConnection(logicalName_, false, PortName() + " went away (" + why + ")");
    listener_->OnPowerState(power_);
}

void PortReaderService::Run()
{
    // When the bytes or the pause that end a swipe came, for its activity.
    SwipeFramer::Clock::time_point at{};
    const SwipeFramer::Sink sink = [this, &at](const FramedSwipe& swipe) {
        HandOnFramedSwipe(logicalName_, swipe, at, enabled_ && claimed_, *listener_);
    };
    std::array<char, 512> buffer{};
    for (;;) {
        int fd = -1;
        {
            std::lock_guard lock(portMutex_);
            fd = fd_;
        }
        if (fd < 0) {
            if (WaitForStop(std::chrono::milliseconds(g_reopenMs.load()))) {
                return;
            }
            std::string why;
            const int reopened = OpenPort(why);
            if (reopened < 0) {
                continue;
            }
            {
                std::lock_guard lock(portMutex_);
                fd_ = reopened;
                if (enabled_ && !HoldPort(reopened, true, why)) {
                    Report(why);
                }
            }
            ResetInput();
            // Said before the reader can be claimed again, so that the line
            // comes before anything the application does with it.
            Report(PortName() + " is back", strivo::msr::LogLevel::Info);
            PublishConnection(logicalName_, true, "");
            power_ = OPOS_PS_ONLINE;
            listener_->OnPowerState(OPOS_PS_ONLINE);
            continue;
        }

        // Without data the thread waits until the input's deadline, when a
        // pause ends a swipe, or for good when nothing waits for one.
        int timeout = -1;
        if (const auto deadline = InputDeadline()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - SwipeFramer::Clock::now());
            timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }
        std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {stopRead_, POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            GoOffline(std::string("poll: ") + std::strerror(errno));
            continue;
        }
        if (ready == 0) {
            // A swipe begun before the device was enabled is dropped, not
            // ended by the pause.
            if (resetInput_.exchange(false)) {
                ResetInput();
            } else {
                at = SwipeFramer::Clock::now();
                OnIdle(at, sink);
            }
            continue;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0) {
                if (resetInput_.exchange(false)) {
                    ResetInput();
                }
                at = SwipeFramer::Clock::now();
                OnBytes(std::string_view(buffer.data(), static_cast<std::size_t>(n)), at, sink);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            GoOffline(n == 0 ? std::string("end of file") : std::strerror(errno));
            continue;
        }
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            GoOffline("hangup");
        }
    }
}

}  // namespace opos
