// The serial / USB-CDC reader service: settings, opening and setting up the
// tty, and cutting what it sends into swipes with its framing.
#include "readers/serial_reader.h"

#include "readers/activity_hub.h"
#include "readers/built_in_readers.h"
#include "readers/port_reader_service.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace opos {

namespace {

struct BaudRate {
    int baud;
    speed_t speed;
};

constexpr std::array<BaudRate, 8> kBaudRates = {{{1200, B1200},
                                                 {2400, B2400},
                                                 {4800, B4800},
                                                 {9600, B9600},
                                                 {19200, B19200},
                                                 {38400, B38400},
                                                 {57600, B57600},
                                                 {115200, B115200}}};

bool ParseInt(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

struct LockHolder {
    pid_t pid = 0;     // 0: not found
    std::string name;  // the kernel's name of the process; may be empty
};

// The process that holds an flock on the file open as fd. The kernel lists
// the holders of flocks in /proc/locks by the file's device and inode:
// "1: FLOCK  ADVISORY  WRITE 1234 00:19:3 0 EOF" (a waiter has "->" after
// the number and holds nothing). Not found when the holder is not visible
// to this user or has let go meanwhile.
LockHolder FindLockHolder(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return {};
    }
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream in(line);
        std::string number, kind, advisory, mode, pid, where;
        if (!(in >> number >> kind >> advisory >> mode >> pid >> where) || kind != "FLOCK") {
            continue;
        }
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3 ||
            inode != static_cast<unsigned long long>(st.st_ino) || major != ::major(st.st_dev) ||
            minor != ::minor(st.st_dev)) {
            continue;
        }
        LockHolder holder;
        if (!ParseInt(pid, holder.pid) || holder.pid <= 0) {
            continue;
        }
        std::ifstream comm("/proc/" + pid + "/comm");
        std::getline(comm, holder.name);
        return holder;
    }
    return {};
}

// Why the port cannot be locked when another open file holds the lock, with
// the process that holds it where it can be found.
std::string PortInUse(const std::string& port, int fd)
{
    const LockHolder holder = FindLockHolder(fd);
    if (holder.pid == 0) {
        return port + " is in use by another program (fuser -v " + port + " shows which)";
    }
    const std::string process =
        "process " + std::to_string(holder.pid) + (holder.name.empty() ? "" : " (" + holder.name + ")");
    if (holder.pid == ::getpid()) {
        return port + " is in use by another device open in this program (" + process + "); close that device first";
    }
    return port + " is in use by another program (" + process + "); end it or let it close the port, then try again";
}

class SerialService final : public PortReaderService {
public:
    ~SerialService() override { Close(); }

    ServiceInfo Info() const override
    {
        ServiceInfo info;
        info.serviceDescription = "Strivo serial MSR service";
        info.serviceVersion = 1014000;
        info.physicalDeviceDescription = "Serial / USB-CDC magnetic stripe reader on " + settings_.port + ", " +
                                         std::to_string(settings_.baud) + " " + std::to_string(settings_.dataBits) +
                                         settings_.parity + std::to_string(settings_.stopBits);
        info.physicalDeviceName = "Strivo Serial MSR";
        info.capISO = true;
        info.capTransmitSentinels = true;
        info.capPowerReporting = OPOS_PR_STANDARD;
        return info;
    }

protected:
    std::string ServiceName() const override { return strivo::msr::kSerialService; }
    std::string PortName() const override { return settings_.port; }

    bool Configure(const ServiceSettings& settings, std::string& why) override
    {
        if (!ParseSerialSettings(settings, settings_, why)) {
            return false;
        }
        framer_ = SwipeFramer(settings_.framing);
        return true;
    }

    int OpenPort(std::string& why) override
    {
        const std::string& port = settings_.port;
        const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            const int err = errno;
            why = "cannot open " + port + ": " + std::strerror(err) + "; ";
            if (err == EACCES || err == EPERM) {
                why += "join the 'dialout' group (sudo usermod -aG dialout $USER, then log in again) or install "
                       "the udev rule of the Strivo package, which gives the user at the seat access to USB "
                       "serial ports (man Strivo, READER ACCESS)";
            } else if (err == ENOENT || err == ENODEV || err == ENXIO) {
                why += "check that the reader is plugged in and the port is right "
                       "(ls /dev/serial/by-id/ /dev/ttyACM* /dev/ttyUSB* lists the ports)";
            } else if (err == EBUSY) {
                why += "another program holds the port";
            } else {
                why += "check the port";
            }
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            why = errno == EWOULDBLOCK ? PortInUse(port, fd) : "cannot lock " + port + ": " + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0) {
            why = errno == ENOTTY ? port + " is not a serial port; give the reader's tty as Port"
                                  : "cannot read the settings of " + port + ": " + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        ::cfmakeraw(&tio);
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        tio.c_cflag |= CLOCAL | CREAD | (settings_.dataBits == 7 ? CS7 : CS8);
        if (settings_.parity != 'N') {
            tio.c_cflag |= PARENB | (settings_.parity == 'O' ? PARODD : 0);
            tio.c_iflag |= INPCK;  // a byte with bad parity arrives as 0 and fails its swipe
        }
        if (settings_.stopBits == 2) {
            tio.c_cflag |= CSTOPB;
        }
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        speed_t speed = B9600;
        for (const BaudRate& b : kBaudRates) {
            if (b.baud == settings_.baud) {
                speed = b.speed;
            }
        }
        if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 || ::tcsetattr(fd, TCSANOW, &tio) != 0) {
            why = "cannot set up " + port + ": " + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        ::tcflush(fd, TCIFLUSH);
        return fd;
    }

    bool ProbePort(int fd, std::string& why) override
    {
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0) {
            why = settings_.port + " does not answer: " + std::strerror(errno);
            return false;
        }
        return true;
    }

    void OnBytes(std::string_view bytes, SwipeFramer::Clock::time_point at, const SwipeFramer::Sink& sink) override
    {
        PublishChunk(logicalName(), bytes, at);
        framer_.Feed(bytes, at, sink);
    }
    std::optional<SwipeFramer::Clock::time_point> InputDeadline() const override { return framer_.Deadline(); }
    void OnIdle(SwipeFramer::Clock::time_point now, const SwipeFramer::Sink& sink) override { framer_.Idle(now, sink); }
    void ResetInput() override { framer_.Reset(); }

private:
    SerialSettings settings_;
    SwipeFramer framer_;
};

}  // namespace

bool ParseSerialSettings(const ServiceSettings& settings, SerialSettings& out, std::string& why)
{
    SerialSettings s;
    for (const auto& [key, value] : settings) {
        int n = 0;
        if (key == "Port") {
            s.port = value;
        } else if (key == "Baud") {
            bool known = false;
            for (const BaudRate& b : kBaudRates) {
                known = known || (ParseInt(value, n) && n == b.baud);
            }
            if (!known) {
                why = "Baud \"" + value +
                      "\" is not a speed the service sets; use 1200, 2400, 4800, 9600, "
                      "19200, 38400, 57600 or 115200";
                return false;
            }
            s.baud = n;
        } else if (key == "DataBits") {
            if (!ParseInt(value, n) || (n != 7 && n != 8)) {
                why = "DataBits \"" + value + "\" must be 7 or 8";
                return false;
            }
            s.dataBits = n;
        } else if (key == "Parity") {
            if (value.size() != 1 || std::strchr("NEOneo", value[0]) == nullptr) {
                why = "Parity \"" + value + "\" must be N (none), E (even) or O (odd)";
                return false;
            }
            s.parity = static_cast<char>(value[0] >= 'a' ? value[0] - 'a' + 'A' : value[0]);
        } else if (key == "StopBits") {
            if (!ParseInt(value, n) || (n != 1 && n != 2)) {
                why = "StopBits \"" + value + "\" must be 1 or 2";
                return false;
            }
            s.stopBits = n;
        } else if (ParseFramingSetting(key, value, s.framing, why)) {
            if (!why.empty()) {
                return false;
            }
        } else {
            why = "unknown setting \"" + key + "\"; the settings are Port, Baud, DataBits, Parity, StopBits, " +
                  kFramingSettingNames;
            return false;
        }
    }
    if (s.port.empty()) {
        why = "no Port is set; give the reader's tty, e.g. Port=/dev/ttyACM0";
        return false;
    }
    out = std::move(s);
    return true;
}

std::unique_ptr<MsrService> MakeSerialService() { return std::make_unique<SerialService>(); }

void RegisterSerialReader(ServiceFactory& factory)
{
    factory.Register(
        strivo::msr::kSerialService, [] { return MakeSerialService(); },
        [](const ServiceSettings& settings, std::string& why) {
            SerialSettings unused;
            return ParseSerialSettings(settings, unused, why);
        });
}

}  // namespace opos
