// The keyboard-wedge reader service: input event records to swipes under the
// reader's keyboard layout and with its framing, and the evdev device with
// its grab.
#include "readers/wedge_reader.h"

#include "readers/activity_hub.h"
#include "readers/built_in_readers.h"
#include "readers/port_reader_service.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace opos {

namespace {

int DefaultOpen(const std::string& path, std::string& name, std::string& why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        why = "cannot open " + path + ": " + std::strerror(err) + "; ";
        if (err == EACCES || err == EPERM) {
            why += "add yourself to the 'input' group or run `sudo setfacl -m u:$USER:r " + path +
                   "`; a udev rule can give the user at the seat access (man Strivo, READER ACCESS)";
        } else if (err == ENOENT || err == ENODEV || err == ENXIO) {
            why += "check that the reader is plugged in and the device is right "
                   "(ls -l /dev/input/by-id/ lists keyboards as ...-event-kbd)";
        } else {
            why += "check the device";
        }
        return -1;
    }
    int version = 0;
    if (::ioctl(fd, EVIOCGVERSION, &version) != 0) {
        why = path + " is not an input event device; give the reader's /dev/input/eventN or "
                     "/dev/input/by-id/...-event-kbd as Device";
        ::close(fd);
        return -1;
    }
    std::array<char, 256> buffer{};
    if (::ioctl(fd, EVIOCGNAME(buffer.size() - 1), buffer.data()) >= 0) {
        name = buffer.data();
    }
    return fd;
}

bool DefaultProbe(int fd, std::string& why)
{
    int version = 0;
    if (::ioctl(fd, EVIOCGVERSION, &version) != 0) {
        why = std::string("the input device does not answer: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool DefaultGrab(int fd, bool grab, std::string& why)
{
    if (::ioctl(fd, EVIOCGRAB, grab ? 1 : 0) == 0) {
        return true;
    }
    if (!grab) {
        return errno == EINVAL;  // not grabbed: nothing to give back
    }
    why = errno == EBUSY ? std::string("another program has grabbed the reader's input device "
                                       "(another Strivo, or a tool such as evtest --grab); close it")
                         : std::string("cannot grab the reader's input device: ") + std::strerror(errno);
    return false;
}

class WedgeService final : public PortReaderService {
public:
    explicit WedgeService(WedgeDeviceOps ops) : ops_(std::move(ops))
    {
        if (!ops_.open) {
            ops_.open = DefaultOpen;
        }
        if (!ops_.probe) {
            ops_.probe = DefaultProbe;
        }
        if (!ops_.grab) {
            ops_.grab = DefaultGrab;
        }
    }
    ~WedgeService() override { Close(); }

    ServiceInfo Info() const override
    {
        ServiceInfo info;
        info.serviceDescription = "Strivo keyboard-wedge MSR service";
        info.serviceVersion = 1014000;
        info.physicalDeviceDescription =
            "Keyboard-wedge magnetic stripe reader on " + device_ + ", keyboard layout " + layoutName_;
        info.physicalDeviceName = deviceName_.empty() ? "Strivo Keyboard-Wedge MSR" : deviceName_;
        info.capISO = true;
        info.capTransmitSentinels = true;
        info.capPowerReporting = OPOS_PR_STANDARD;
        return info;
    }

protected:
    std::string ServiceName() const override { return strivo::msr::kWedgeService; }
    std::string PortName() const override { return device_; }

    bool Configure(const ServiceSettings& settings, std::string& why) override
    {
        WedgeSettings parsed;
        if (!ParseWedgeSettings(settings, parsed, why)) {
            return false;
        }
        device_ = parsed.device;
        layoutName_ = parsed.keymap->Name();
        input_ = std::make_unique<WedgeInput>(parsed.keymap, parsed.framing);
        input_->SetKeyObserver(
            [this](std::uint16_t code, std::int32_t value, char typed, SwipeFramer::Clock::time_point at) {
                PublishKey(logicalName(), code, value, typed, at);
            });
        return true;
    }

    int OpenPort(std::string& why) override
    {
        std::string name;
        const int fd = ops_.open(device_, name, why);
        if (fd >= 0 && !nameTaken_) {
            // Taken from the first opening only, before the reading thread
            // starts; Info() reads it on the user-interface thread.
            deviceName_ = name;
            nameTaken_ = true;
        }
        return fd;
    }

    bool ProbePort(int fd, std::string& why) override { return ops_.probe(fd, why); }
    bool HoldPort(int fd, bool hold, std::string& why) override { return ops_.grab(fd, hold, why); }
    void OnBytes(std::string_view bytes, SwipeFramer::Clock::time_point at, const SwipeFramer::Sink& sink) override
    {
        const bool capsLock = input_->CapsLockOn();
        input_->Feed(bytes, at, sink);
        if (!capsLock && input_->CapsLockOn()) {
            // The card still reads (its letters are taken as capitals), but
            // the person testing the reader must know: any other program
            // reading it as a keyboard gets its letters in lowercase.
            Report("the reader turned Caps Lock on; its letters are read as capitals all the same, but a program "
                   "that reads the reader as a keyboard gets them in lowercase while Caps Lock stays on");
        }
    }
    std::optional<SwipeFramer::Clock::time_point> InputDeadline() const override { return input_->Deadline(); }
    void OnIdle(SwipeFramer::Clock::time_point now, const SwipeFramer::Sink& sink) override { input_->Idle(now, sink); }
    void ResetInput() override { input_->Reset(); }

private:
    WedgeDeviceOps ops_;
    std::string device_;
    std::string deviceName_;
    bool nameTaken_ = false;
    std::string layoutName_;
    std::unique_ptr<WedgeInput> input_;  // made by Configure, before the reading thread starts
};

}  // namespace

void WedgeInput::Feed(std::string_view bytes, SwipeFramer::Clock::time_point at, const SwipeFramer::Sink& sink)
{
    constexpr std::size_t kRecord = sizeof(input_event);
    std::string typed;
    auto take = [&](const char* record) {
        input_event e{};
        std::memcpy(&e, record, kRecord);
        if (e.type == EV_KEY) {
            KeyTyped k = keys_.OnKey(e.code, e.value);
            if (observer_) {
                observer_(e.code, e.value, k.ch, at);
            }
            if (!k.untyped.empty()) {
                framer_.Feed(typed, at, sink);
                typed.clear();
                framer_.FeedUntyped(std::move(k.untyped), at, sink);
            }
            if (k.ch != 0) {
                typed.push_back(k.ch);
            }
        }
    };
    if (!partial_.empty()) {
        const std::size_t need = std::min(kRecord - partial_.size(), bytes.size());
        partial_.append(bytes.substr(0, need));
        bytes.remove_prefix(need);
        if (partial_.size() == kRecord) {
            take(partial_.data());
            partial_.clear();
        }
    }
    while (bytes.size() >= kRecord) {
        take(bytes.data());
        bytes.remove_prefix(kRecord);
    }
    partial_.append(bytes);
    framer_.Feed(typed, at, sink);
}

void WedgeInput::Reset()
{
    framer_.Reset();
    partial_.clear();
}

bool ParseWedgeSettings(const ServiceSettings& settings, WedgeSettings& out, std::string& why)
{
    WedgeSettings s;
    std::string layout = "us";
    std::string variant;
    for (const auto& [key, value] : settings) {
        if (key == "Device") {
            s.device = value;
        } else if (key == "Layout") {
            layout = value;
        } else if (key == "Variant") {
            variant = value;
        } else if (ParseFramingSetting(key, value, s.framing, why)) {
            if (!why.empty()) {
                return false;
            }
        } else {
            why = "unknown setting \"" + key + "\"; the settings are Device, Layout, Variant, " + kFramingSettingNames;
            return false;
        }
    }
    if (s.device.empty()) {
        why = "no Device is set; give the reader's input device, e.g. "
              "Device=/dev/input/by-id/usb-...-event-kbd";
        return false;
    }
    // The layout is compiled here, so that strivo-devices refuses one the
    // system's keymaps do not have as the service would.
    s.keymap = WedgeKeymap::Load(layout, variant, why);
    if (s.keymap == nullptr) {
        return false;
    }
    out = std::move(s);
    return true;
}

std::unique_ptr<MsrService> MakeWedgeService(WedgeDeviceOps ops)
{
    return std::make_unique<WedgeService>(std::move(ops));
}

void RegisterWedgeReader(ServiceFactory& factory)
{
    factory.Register(
        strivo::msr::kWedgeService, [] { return MakeWedgeService(); },
        [](const ServiceSettings& settings, std::string& why) {
            WedgeSettings unused;
            return ParseWedgeSettings(settings, unused, why);
        });
}

}  // namespace opos
