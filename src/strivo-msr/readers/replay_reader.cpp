// The replay reader service: a capture's chunks or keys fed, at their
// recorded times, into the framer or the keyboard-wedge input of the kind of
// reader recorded.
#include "readers/replay_reader.h"

#include "log/library_log.h"

#include "readers/activity_hub.h"
#include "readers/built_in_readers.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader.h"
#include "strivo/msr/reader_activity.h"

#include <linux/input.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace opos {

namespace {

using Clock = SwipeFramer::Clock;

// Returns a copy with each byte lowercased; the cast through unsigned char keeps std::tolower's
// argument in range for bytes above 127. This lets "Fast" or "YES" match the lowercase spellings
// that Speed and Loop take.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

// The input of the recorded kind of reader: the framer of a serial reader,
// or the key translation and framer of a keyboard-wedge reader.
class ReplayInput {
public:
    // Picks the input from the capture's kind. A simulated capture gets neither member, because
    // its Stripe entries bypass the input. A wedge capture gets a WedgeInput built from the parsed
    // keymap and framing. Every other kind gets a SwipeFramer with the serial framing.
    ReplayInput(const ReplaySettings& s, const std::string& logicalName)
    {
        if (s.capture.kind == strivo::msr::kSimulatedService) {
            // Its swipes are stripes, handed on as they are.
        } else if (s.capture.kind == strivo::msr::kWedgeService) {
            wedge_ = std::make_unique<WedgeInput>(s.wedge.keymap, s.wedge.framing);
            // Each key the wedge translates is published to the activity hub under this service's
            // logical name, in the same way a live wedge reader reports its keys.
            wedge_->SetKeyObserver(
                [logicalName](std::uint16_t code, std::int32_t value, char typed, Clock::time_point at) {
                    PublishKey(logicalName, code, value, typed, at);
                });
        } else {
            framer_ = std::make_unique<SwipeFramer>(s.serial.framing);
        }
        logicalName_ = logicalName;
    }

    // Serial captures publish the chunk as activity and then frame it. Otherwise the key is
    // rebuilt as an evdev EV_KEY record with the recorded code and value. Its raw bytes go to the
    // wedge, just as a read from the input node would deliver them. The record's time fields stay
    // zero; the replay time travels separately in at. PlayOnce sends Connection and Stripe entries
    // elsewhere.
    void Feed(const CaptureEntry& e, Clock::time_point at, const SwipeFramer::Sink& sink)
    {
        if (framer_) {
            PublishChunk(logicalName_, e.bytes, at);
            framer_->Feed(e.bytes, at, sink);
            return;
        }
        input_event record{};
        record.type = EV_KEY;
        record.code = e.code;
        record.value = e.value;
        wedge_->Feed(std::string_view(reinterpret_cast<const char*>(&record), sizeof record), at, sink);
    }
    // Empty when a pause ends nothing, or when the capture is simulated (there is no input), so
    // pausesUntil returns at once.
    std::optional<Clock::time_point> Deadline() const
    {
        if (framer_) {
            return framer_->Deadline();
        }
        return wedge_ ? wedge_->Deadline() : std::nullopt;
    }
    void Idle(Clock::time_point now, const SwipeFramer::Sink& sink)
    {
        if (framer_) {
            framer_->Idle(now, sink);
        } else if (wedge_) {
            wedge_->Idle(now, sink);
        }
    }
    // Drops a half-read swipe. PlayOnce calls this on each Connection entry, so bytes from before
    // an unplug are never joined to bytes from after it.
    void Reset()
    {
        if (framer_) {
            framer_->Reset();
        } else if (wedge_) {
            wedge_->Reset();
        }
    }

private:
    std::string logicalName_;
    std::unique_ptr<SwipeFramer> framer_;
    std::unique_ptr<WedgeInput> wedge_;
};

// Open only parses the settings and loads the capture; the first Enable starts the playing thread,
// and Close stops and joins it. power_, claimed_ and enabled_ are atomics because the playing
// thread reads them while the application changes them.
class ReplayService final : public MsrService, public ActivityIdentity {
public:
    ~ReplayService() override { Close(); }

    // The reader recorded, with the settings played.
    void Identify(strivo::msr::ReaderActivity& opened) const override
    {
        opened.service = settings_.capture.kind;
        opened.port = settings_.capture.port;
        // The capture's own port wins. Otherwise the first non-empty value of Port, then Device,
        // in the played settings is used; once opened.port is set, later keys are skipped.
        for (const char* key : {"Port", "Device"}) {
            if (auto it = settings_.readerSettings.find(key);
                opened.port.empty() && it != settings_.readerSettings.end()) {
                opened.port = it->second;
            }
        }
        opened.settings = settings_.readerSettings;
        opened.layout = ActivityLayout(settings_.capture.kind, settings_.readerSettings);
    }

    std::int32_t Open(const std::string& logicalName, const ServiceSettings& settings,
                      MsrServiceListener* listener) override
    {
        if (open_) {
            return OPOS_E_ILLEGAL;
        }
        logicalName_ = logicalName;
        std::string why;
        if (!ParseReplaySettings(settings, settings_, why)) {
            Report(why + "; change the device entry with \"strivo-devices set " + logicalName + " " +
                   strivo::msr::kReplayService + " File=... [key=value ...]\"");
            return OPOS_E_ILLEGAL;
        }
        listener_ = listener;
        // The reader starts on line whatever the capture says; its Connection entries change the
        // power state later, as they are played.
        power_ = OPOS_PS_ONLINE;
        stop_ = false;
        open_ = true;
        return OPOS_SUCCESS;
    }

    // stop_ is set under the mutex so that the predicate in WaitUntil cannot miss it between its
    // check and its sleep. This can be called on a service that never opened or never enabled, as
    // the destructor does.
    void Close() override
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
        enabled_ = false;
        claimed_ = false;
        open_ = false;
        listener_ = nullptr;
    }

    ServiceInfo Info() const override
    {
        ServiceInfo info;
        info.serviceDescription = "Strivo replay MSR service";
        info.serviceVersion = 1014000;
        info.physicalDeviceDescription = "Capture " + settings_.file + " of a " + settings_.capture.kind +
                                         " reader, played back " + (settings_.fast ? "fast" : "in real time") +
                                         (settings_.loop ? ", over and over" : "");
        info.physicalDeviceName = "Strivo Replay MSR";
        info.capISO = true;
        info.capTransmitSentinels = true;
        info.capPowerReporting = OPOS_PR_STANDARD;
        return info;
    }

    std::int32_t Claim() override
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
    void Release() override
    {
        // The playing thread keeps running after Release; the sink and the stripe path drop swipes
        // while enabled_ and claimed_ are not both set.
        enabled_ = false;
        claimed_ = false;
    }
    std::int32_t Enable(bool enable) override
    {
        if (!open_) {
            return OPOS_E_CLOSED;
        }
        if (!enable) {
            enabled_ = false;
            return OPOS_SUCCESS;
        }
        if (power_ != OPOS_PS_ONLINE) {
            return OPOS_E_NOHARDWARE;
        }
        enabled_ = true;
        // The capture plays from the first enabling on, so that its first
        // swipe is not dropped.
        if (!thread_.joinable()) {
            // The thread starts only once per Open. Disabling and enabling again does not restart
            // the capture; playback just goes on from where it is.
            thread_ = std::thread([this] { Run(); });
        }
        return OPOS_SUCCESS;
    }
    std::int32_t PowerState() const override { return power_; }

    std::int32_t CheckHealth(std::int32_t level, std::string& text) override
    {
        switch (level) {
        case OPOS_CH_INTERNAL:
        case OPOS_CH_EXTERNAL: {
            const std::string name = level == OPOS_CH_INTERNAL ? "Internal" : "External";
            if (power_ != OPOS_PS_ONLINE) {
                text = name + " HCheck: Failed, the capture has the reader off line here";
                return OPOS_E_NOHARDWARE;
            }
            text = name + " HCheck: Successful, playing " + settings_.file;
            return OPOS_SUCCESS;
        }
        case OPOS_CH_INTERACTIVE:
            text = "Interactive HCheck: Not supported, the replay reader plays its capture";
            return OPOS_E_ILLEGAL;
        default:
            return OPOS_E_ILLEGAL;
        }
    }
    std::int32_t DirectIO(std::int32_t command, std::int32_t&, std::string&) override
    {
        return command == 0 ? OPOS_SUCCESS : OPOS_E_ILLEGAL;
    }

private:
    void Report(const std::string& text) const
    {
        strivo::msr::Log(strivo::msr::LogLevel::Warning, strivo::msr::kReplayService, logicalName_, text);
    }

    // Waits until the time (real time) or the stop; true when stopping.
    bool WaitUntil(Clock::time_point t)
    {
        std::unique_lock lock(mutex_);
        // With a predicate, wait_until returns stop_'s value when it ends: true when stopping,
        // false when the time was reached. A time already past returns at once.
        return wake_.wait_until(lock, t, [this] { return stop_; });
    }
    bool Stopping()
    {
        std::lock_guard lock(mutex_);
        return stop_;
    }

    void SetPower(std::int32_t state)
    {
        // The listener hears only real changes. For example, a Connection "present" line while
        // already on line, or the ONLINE that Run sets after each pass, reports nothing.
        if (power_ != state) {
            power_ = state;
            listener_->OnPowerState(state);
        }
    }

    // Plays the capture once; false when stopped.
    bool PlayOnce()
    {
        const auto& entries = settings_.capture.entries;
        // An empty capture plays nothing. Instead it sleeps in one long wait that only Close ends,
        // so a looping service with an empty file does not spin.
        if (entries.empty()) {
            return !WaitUntil(Clock::now() + std::chrono::hours(24 * 365));
        }
        ReplayInput input(settings_, logicalName_);
        Clock::time_point at{};
        const SwipeFramer::Sink sink = [&](const FramedSwipe& swipe) {
            HandOnFramedSwipe(logicalName_, swipe, at, enabled_ && claimed_, *listener_);
        };
        // Entries play relative to the first one. If first is 1000 µs and an entry's us is 3083,
        // the entry plays 2083 µs after base.
        const Clock::time_point base = Clock::now();
        const std::int64_t first = entries.front().us;
        // Ends what a pause ended before t (waiting for it in real time).
        const auto pausesUntil = [&](Clock::time_point t) {
            for (auto deadline = input.Deadline(); deadline && *deadline <= t; deadline = input.Deadline()) {
                if (!settings_.fast && WaitUntil(*deadline)) {
                    return false;
                }
                at = *deadline;
                input.Idle(at, sink);
                if (input.Deadline() == deadline) {
                    break;  // nothing more ends at this deadline
                }
            }
            return true;
        };
        for (const CaptureEntry& e : entries) {
            const Clock::time_point t = base + std::chrono::microseconds(e.us - first);
            // Pauses come first, so a swipe that a pause ended before this entry is handed on
            // before the entry's own bytes. Fast mode skips the wait and only checks for a stop.
            if (!pausesUntil(t) || (settings_.fast ? Stopping() : WaitUntil(t))) {
                return false;
            }
            at = t;
            switch (e.kind) {
            case CaptureEntry::Kind::Connection:
                input.Reset();
                // An absent reader is OFF, and Claim and Enable then return OPOS_E_NOHARDWARE
                // until a later "present" line.
                SetPower(e.present ? OPOS_PS_ONLINE : OPOS_PS_OFF);
                break;
            case CaptureEntry::Kind::Stripe: {
                // The simulated reader's swipe, handed on as it was.
                const bool deliver = enabled_ && claimed_;
                if (ActivityWatched()) {
                    PublishActivity(StripeActivity(logicalName_, e.swipe, t));
                    if (!deliver) {
                        PublishActivity(OutcomeActivity(logicalName_, e.swipe, t, false));
                    }
                }
                if (deliver) {
                    listener_->OnSwipe(e.swipe);
                }
                break;
            }
            default:
                input.Feed(e, t, sink);
                break;
            }
        }
        // A deadline of time_point::max fires every pending pause, so a last swipe that only a
        // pause ends is still handed on. In real time the thread waits for that pause first.
        return pausesUntil(Clock::time_point::max());
    }

    void Run()
    {
        do {
            if (!PlayOnce()) {
                return;
            }
            // Each pass that plays to the end puts the reader back on line, so a capture ending
            // with the reader absent does not leave the next loop, or the application, off.
            SetPower(OPOS_PS_ONLINE);
        } while (settings_.loop && !Stopping());
    }

    std::string logicalName_;
    ReplaySettings settings_;
    MsrServiceListener* listener_ = nullptr;
    bool open_ = false;
    std::atomic<std::int32_t> power_{OPOS_PS_OFF};
    std::atomic<bool> claimed_{false};
    std::atomic<bool> enabled_{false};

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

// File, Speed and Loop belong to the replay reader. Every other key is an override laid over the
// settings recorded in the capture. Everything is built in a local object and moved into out only
// on success, so out is untouched on failure.
bool ParseReplaySettings(const ServiceSettings& settings, ReplaySettings& out, std::string& why)
{
    ReplaySettings s;
    ServiceSettings overrides;
    for (const auto& [key, value] : settings) {
        if (key == "File") {
            s.file = value;
        } else if (key == "Speed") {
            const std::string v = Lower(value);
            if (v != "realtime" && v != "fast") {
                why = "Speed \"" + value + "\" must be realtime (with the pauses as recorded) or fast";
                return false;
            }
            s.fast = v == "fast";
        } else if (key == "Loop") {
            const std::string v = Lower(value);
            if (v != "yes" && v != "no" && v != "true" && v != "false") {
                why = "Loop \"" + value + "\" must be yes or no";
                return false;
            }
            s.loop = v == "yes" || v == "true";
        } else {
            overrides[key] = value;
        }
    }
    if (s.file.empty()) {
        why = "no File is set; give the capture to play, e.g. File=/home/me/reader.capture";
        return false;
    }
    // The capture is loaded here, so a missing or malformed file fails Open and the factory's
    // check with LoadCapture's message.
    if (!LoadCapture(s.file, s.capture, why)) {
        return false;
    }
    s.readerSettings = s.capture.settings;
    // An override replaces the recorded value of the same key. For example, a recorded
    // Port=/dev/ttyACM0 plus an entry Port=/dev/ttyACM1 plays as /dev/ttyACM1.
    for (const auto& [key, value] : overrides) {
        s.readerSettings[key] = value;
    }
    if (s.capture.kind == strivo::msr::kSimulatedService) {
        // The simulated reader frames nothing: its swipes are played as
        // they were, and no setting changes them.
        if (!overrides.empty()) {
            // Only the first override in key order is named, though any override at all refuses a
            // simulated capture.
            why = "the setting \"" + overrides.begin()->first + "\" does not apply to a capture of " + s.capture.kind +
                  "; the replay reader takes File, Speed and Loop";
            return false;
        }
        out = std::move(s);
        return true;
    }
    std::string readerWhy;
    // The overlaid settings must pass the recorded kind's own parser; any kind that is neither
    // wedge nor simulated is parsed as serial.
    const bool ok = s.capture.kind == strivo::msr::kWedgeService
                        ? ParseWedgeSettings(s.readerSettings, s.wedge, readerWhy)
                        : ParseSerialSettings(s.readerSettings, s.serial, readerWhy);
    if (!ok) {
        why = (overrides.empty() ? "the settings recorded in " + s.file
                                 : "the settings of " + s.file + " with those of the entry") +
              " do not suit " + s.capture.kind + ": " + readerWhy +
              "; the replay reader takes File, Speed and Loop besides";
        return false;
    }
    out = std::move(s);
    return true;
}

std::unique_ptr<MsrService> MakeReplayService() { return std::make_unique<ReplayService>(); }

void RegisterReplayReader(ServiceFactory& factory)
{
    // The checker parses into a throwaway, so checking a device entry loads and parses the whole
    // capture file, and a bad file is refused before Open.
    factory.Register(
        strivo::msr::kReplayService, [] { return MakeReplayService(); },
        [](const ServiceSettings& settings, std::string& why) {
            ReplaySettings unused;
            return ParseReplaySettings(settings, unused, why);
        });
}

}  // namespace opos
