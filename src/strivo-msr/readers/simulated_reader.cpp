// The simulated reader (one per logical device name) and the service object
// through which a control reaches it.
#include "strivo/msr/simulated_reader.h"

#include "codec/track_codec.h"
#include "log/library_log.h"
#include "readers/built_in_readers.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <random>

namespace opos {

namespace {

// Guards both the Readers() map and the Faults() map; Swipe and Open take it only briefly, never
// while holding a reader's own mutex.
std::mutex g_readersMutex;
// A function-local static is built on first use, so a call during another file's static
// initialisation still finds the map constructed.
std::map<std::string, std::shared_ptr<SimulatedReader>>& Readers()
{
    static std::map<std::string, std::shared_ptr<SimulatedReader>> readers;
    return readers;
}

// Read faults of a reader set up with failure rates: each swipe records
// track t with a parity error with probability rate[t - 1], drawn from a
// generator seeded with the Seed setting, so that a run is repeatable. Kept
// beside the readers, by logical name, under g_readersMutex.
struct ReadFaults {
    std::array<double, 3> rate{};
    std::mt19937_64 draw;
};
std::map<std::string, ReadFaults>& Faults()
{
    static std::map<std::string, ReadFaults> faults;
    return faults;
}

// The settings of the simulated reader, read; false with why for a bad one.
struct SimSettings {
    std::array<double, 3> rate{};
    // With no Seed setting the generator starts from 1; rates left unset stay 0, which means no
    // faults on that track.
    std::uint64_t seed = 1;
};

// Parses into a local and copies to out only when every key is good, so a failure leaves out as it
// was and why names the first bad key. Empty settings succeed with zero rates and seed 1.
bool ParseSimSettings(const ServiceSettings& settings, SimSettings& out, std::string& why)
{
    SimSettings s;
    for (const auto& [key, value] : settings) {
        if (key == "FailureRate1" || key == "FailureRate2" || key == "FailureRate3") {
            double rate = -1;
            const char* end = value.data() + value.size();
            const auto [ptr, ec] = std::from_chars(value.data(), end, rate);
            // The whole value must parse: "0.5x" stops before end and is rejected, as are an empty
            // value, "nan", "inf" and anything outside [0, 1].
            if (ec != std::errc() || ptr != end || !std::isfinite(rate) || rate < 0 || rate > 1) {
                why =
                    key + " \"" + value + "\" must be a number from 0 to 1 (0.02 fails one swipe in 50 on that track)";
                return false;
            }
            // The key's last digit picks the slot: "FailureRate2" gives '2' - '1' = index 1.
            s.rate[static_cast<std::size_t>(key.back() - '1')] = rate;
        } else if (key == "Seed") {
            std::uint64_t seed = 0;
            const char* end = value.data() + value.size();
            const auto [ptr, ec] = std::from_chars(value.data(), end, seed);
            // A number above 2^64 - 1 makes from_chars report result_out_of_range, so it is
            // rejected rather than wrapped.
            if (ec != std::errc() || ptr != end || value.empty()) {
                why = "Seed \"" + value + "\" must be a whole number from 0 to 18446744073709551615";
                return false;
            }
            s.seed = seed;
        } else {
            // Any other key fails the whole set, so a misspelt key is reported instead of ignored.
            why = "unknown setting \"" + key + "\"; the settings are FailureRate1, FailureRate2, FailureRate3 and Seed";
            return false;
        }
    }
    out = s;
    return true;
}

// A draw in [0, 1) from the generator's output, the same on every machine
// (the distributions of <random> are not).
double Draw(std::mt19937_64& draw) { return static_cast<double>(draw() >> 11) * 0x1.0p-53; }

std::mutex g_factoryMutex;
// Guarded by g_factoryMutex; Open copies it under the lock and calls the copy after releasing it.
SimWindowFactory& WindowFactory()
{
    static SimWindowFactory factory;
    return factory;
}

// A value outside the four listed kinds falls through to None, which records the track without a
// fault.
codec::Corruption CorruptionOf(BadSwipeKind kind)
{
    switch (kind) {
    case BadSwipeKind::Start:
        return codec::Corruption::Start;
    case BadSwipeKind::End:
        return codec::Corruption::End;
    case BadSwipeKind::Parity:
        return codec::Corruption::Parity;
    case BadSwipeKind::Lrc:
        return codec::Corruption::Lrc;
    }
    return codec::Corruption::None;
}

// The set a track of the card is recorded in: the set of its number, but a
// track 3 that only the alphanumeric set can hold (a driver's licence's)
// in that set.
const codec::TrackFormat& RecordingFormat(int track, std::string_view data)
{
    const auto number = static_cast<codec::Track>(track);
    const codec::TrackFormat& own = *codec::FormatOf(number);
    const auto holds = [&](const codec::TrackFormat& f) {
        return std::all_of(data.begin(), data.end(), [&](char ch) { return f.HasChar(ch); });
    };
    // Only track 3 falls back: a licence's track 3 with letters fails the numeric check, and if
    // every character fits the alphanumeric set that set is used; otherwise the own set is
    // returned and EncodeTrack reports the bad character.
    if (number == codec::Track::T3 && !holds(own)) {
        const codec::TrackFormat& alphanumeric = *codec::FormatOf(number, TrackCharset::Alphanumeric);
        if (holds(alphanumeric)) {
            return alphanumeric;
        }
    }
    return own;
}

// Encodes every recorded track of the card, each in its set, track t with
// faults[t - 1]. Returns an error text, empty on success.
// The reader records the ISO tracks 1 to 3 only: a card with a track 4
// cannot be swiped.
std::string Record(const TestCard& card, const std::array<codec::Corruption, 3>& faults, SwipeReading& swipe)
{
    // Index 3 of tracks is track 4; a non-empty one fails the swipe before any track is encoded.
    if (!card.tracks[3].empty()) {
        return "track 4: this reader records the ISO tracks 1 to 3 only (CapJISTwo is false); "
               "leave track 4 empty";
    }
    for (int t = 1; t <= 3; ++t) {
        const std::string& data = card.tracks[static_cast<std::size_t>(t - 1)];
        if (data.empty()) {
            continue;
        }
        // A parity fault goes into the middle of the data characters.
        const std::size_t parityIndex = 1 + data.size() / 2;
        const codec::TrackFormat& format = RecordingFormat(t, data);
        codec::EncodeResult r = codec::EncodeTrack(format, data, faults[static_cast<std::size_t>(t - 1)], parityIndex);
        // The first failing track ends the recording with its number prefixed; tracks encoded
        // before it may already be in swipe, but callers deliver only when the error is empty.
        if (!r.ok) {
            return "track " + std::to_string(t) + ": " + r.error;
        }
        TrackReading& track = swipe.tracks[static_cast<std::size_t>(t - 1)];
        track.raw = std::move(r.raw);
        track.charset = codec::CharsetOf(format);
    }
    return {};
}

}  // namespace

// The service object of the simulated reader. The control calls it from the
// user-interface thread; the reader reads claimed_, enabled_ and listener_
// under its own mutex, from any thread.
class SimulatedService final : public MsrService {
public:
    // Close detaches this service, so the reader's list never keeps a pointer to a destroyed
    // service.
    ~SimulatedService() override { Close(); }

    // A second Open without Close is refused. The settings are checked before any state changes,
    // and listener_ is set before Attach so the reader never sees this service without its
    // listener.
    std::int32_t Open(const std::string& logicalName, const ServiceSettings& settings,
                      MsrServiceListener* listener) override
    {
        if (reader_) {
            return OPOS_E_ILLEGAL;
        }
        SimSettings parsed;
        std::string why;
        if (!ParseSimSettings(settings, parsed, why)) {
            strivo::msr::Log(strivo::msr::LogLevel::Error, strivo::msr::kSimulatedService, logicalName, why);
            return OPOS_E_ILLEGAL;
        }
        {
            // Each opening starts the faults afresh from the seed.
            std::lock_guard lock(g_readersMutex);
            // Faults are kept by logical name, so this reseeds the generator for every service
            // sharing the name.
            Faults()[logicalName] = ReadFaults{parsed.rate, std::mt19937_64(parsed.seed)};
        }
        reader_ = SimulatedReader::ForDevice(logicalName);
        {
            std::lock_guard lock(reader_->mutex_);
            listener_ = listener;
        }
        reader_->Attach(this);
        // Copied under the lock and run outside it, so the factory's own work does not hold
        // g_factoryMutex.
        SimWindowFactory factory;
        {
            std::lock_guard lock(g_factoryMutex);
            factory = WindowFactory();
        }
        if (factory) {
            window_ = factory(reader_);
        }
        return OPOS_SUCCESS;
    }

    // Does nothing when not open, so Close and then the destructor is harmless. The window goes
    // first, then the reader stops seeing this service; claimed_, enabled_ and listener_ keep
    // their values.
    void Close() override
    {
        if (!reader_) {
            return;
        }
        window_.reset();
        reader_->Detach(this);
        reader_.reset();
    }

    ServiceInfo Info() const override
    {
        ServiceInfo info;
        info.serviceDescription = "Strivo simulated MSR service";
        info.serviceVersion = 1014000;
        info.physicalDeviceDescription = "Strivo simulated magnetic stripe reader, ISO tracks 1-3";
        info.physicalDeviceName = "Strivo Simulated MSR";
        // capJISTwo false matches Record's refusal of a track 4.
        info.capISO = true;
        info.capJISOne = false;
        info.capJISTwo = false;
        info.capTransmitSentinels = true;
        info.capPowerReporting = OPOS_PR_STANDARD;
        return info;
    }

    // Claiming needs the reader plugged in; the claim belongs to this service only, so another
    // service on the same reader can claim too.
    std::int32_t Claim() override
    {
        if (!reader_) {
            return OPOS_E_CLOSED;
        }
        std::lock_guard lock(reader_->mutex_);
        if (!reader_->plugged_) {
            return OPOS_E_NOHARDWARE;
        }
        claimed_ = true;
        return OPOS_SUCCESS;
    }

    // Clearing enabled_ as well stops ToEnabledService from delivering to a released service.
    void Release() override
    {
        if (!reader_) {
            return;
        }
        std::lock_guard lock(reader_->mutex_);
        claimed_ = false;
        enabled_ = false;
    }

    std::int32_t Enable(bool enable) override
    {
        if (!reader_) {
            return OPOS_E_CLOSED;
        }
        std::lock_guard lock(reader_->mutex_);
        if (enable && !reader_->plugged_) {
            return OPOS_E_NOHARDWARE;
        }
        // Enable(true) before Claim returns success but leaves the service disabled; Enable(false)
        // succeeds even while unplugged.
        enabled_ = enable && claimed_;
        return OPOS_SUCCESS;
    }

    // Without a reader (not open) the state is off as well.
    std::int32_t PowerState() const override
    {
        // Unplugged is detached from the terminal: off.
        return reader_ && reader_->Plugged() ? OPOS_PS_ONLINE : OPOS_PS_OFF;
    }

    // All three levels test only whether the reader is plugged in; an unknown level returns
    // OPOS_E_ILLEGAL with text unchanged.
    std::int32_t CheckHealth(std::int32_t level, std::string& text) override
    {
        const bool plugged = reader_ && reader_->Plugged();
        switch (level) {
        case OPOS_CH_INTERNAL:
            text = plugged ? "Internal HCheck: Successful" : "Internal HCheck: Failed, the reader is not connected";
            return plugged ? OPOS_SUCCESS : OPOS_E_NOHARDWARE;
        case OPOS_CH_EXTERNAL:
            text = plugged ? "External HCheck: Successful" : "External HCheck: Failed, the reader is not connected";
            return plugged ? OPOS_SUCCESS : OPOS_E_NOHARDWARE;
        case OPOS_CH_INTERACTIVE:
            text =
                plugged ? "Interactive HCheck: Successful" : "Interactive HCheck: Failed, the reader is not connected";
            return plugged ? OPOS_SUCCESS : OPOS_E_NOHARDWARE;
        default:
            return OPOS_E_ILLEGAL;
        }
    }

    // Command 0 echoes data and text; there are no other commands.
    std::int32_t DirectIO(std::int32_t command, std::int32_t& /*data*/, std::string& /*text*/) override
    {
        return command == 0 ? OPOS_SUCCESS : OPOS_E_ILLEGAL;
    }

    // Read by the reader under its mutex.
    bool claimed_ = false;
    // Public so the reader can read them; every write is made under reader_->mutex_.
    bool enabled_ = false;
    MsrServiceListener* listener_ = nullptr;

private:
    // Shared with the Readers() map and any other service opened with the same logical name, so
    // the reader outlives Close.
    std::shared_ptr<SimulatedReader> reader_;
    std::unique_ptr<SimReaderView> window_;
};

// Creates the reader on first request for a name and returns that same instance every later time.
std::shared_ptr<SimulatedReader> SimulatedReader::ForDevice(const std::string& logicalName)
{
    std::lock_guard lock(g_readersMutex);
    auto& slot = Readers()[logicalName];
    if (!slot) {
        slot = std::make_shared<SimulatedReader>(logicalName);
    }
    return slot;
}

std::unique_ptr<MsrService> SimulatedReader::MakeService() { return std::make_unique<SimulatedService>(); }

// CheckSettings lets settings be validated without opening a service.
void RegisterSimulatedReader(ServiceFactory& factory)
{
    factory.Register(
        strivo::msr::kSimulatedService, [] { return SimulatedReader::MakeService(); }, SimulatedReader::CheckSettings);
}

void SimulatedReader::SetWindowFactory(SimWindowFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    WindowFactory() = std::move(factory);
}

// A new reader starts with the built-in test cards; SetCards replaces them.
SimulatedReader::SimulatedReader(std::string logicalName)
    : logicalName_(std::move(logicalName)), cards_(BuiltInTestCards())
{}

// Returns a copy, so the caller may use the cards after the lock is released.
std::vector<TestCard> SimulatedReader::Cards() const
{
    std::lock_guard lock(mutex_);
    return cards_;
}

void SimulatedReader::SetCards(std::vector<TestCard> cards)
{
    std::lock_guard lock(mutex_);
    cards_ = std::move(cards);
}

// Delivers to at most one service: the first in attach order that is enabled and has a listener.
// It counts that delivery and returns true. The listener runs with mutex_ held, so a listener that
// calls a locking method of this reader from the same thread would block.
template <typename F>
bool SimulatedReader::ToEnabledService(F&& deliver)
{
    std::lock_guard lock(mutex_);
    if (!plugged_) {
        return false;
    }
    for (SimulatedService* s : services_) {
        if (s->enabled_ && s->listener_) {
            deliver(*s->listener_);
            ++swipesRead_;
            return true;
        }
    }
    return false;
}

bool SimulatedReader::CheckSettings(const ServiceSettings& settings, std::string& why)
{
    SimSettings parsed;
    return ParseSimSettings(settings, parsed, why);
}

// Fault draws happen only after some service has opened this name. A draw is taken only for a
// non-empty track whose rate is above 0: with rate 0.02 a draw of 0.015 marks the track Parity and
// a draw of 0.4 leaves it clean.
SimulatedReader::SwipeResult SimulatedReader::Swipe(const TestCard& card)
{
    SwipeResult result;
    SwipeReading swipe;
    std::array<codec::Corruption, 3> faults{};
    {
        // A draw for every track the card carries, faulted or not, so that
        // the faults of a run depend only on the seed and the cards swiped.
        std::lock_guard lock(g_readersMutex);
        if (auto f = Faults().find(logicalName_); f != Faults().end()) {
            for (std::size_t t = 0; t < 3; ++t) {
                if (!card.tracks[t].empty() && f->second.rate[t] > 0 && Draw(f->second.draw) < f->second.rate[t]) {
                    faults[t] = codec::Corruption::Parity;
                }
            }
        }
    }
    // Recording runs with no lock held; only delivery takes mutex_.
    result.error = Record(card, faults, swipe);
    if (result.error.empty()) {
        result.read = ToEnabledService([&](MsrServiceListener& l) { l.OnSwipe(swipe); });
    }
    return result;
}

// The track must be 1 to 3 and recorded on the card. Only that track is faulted, and no random
// draw is taken, so the seeded fault sequence is left unchanged.
SimulatedReader::SwipeResult SimulatedReader::BadSwipe(const TestCard& card, BadSwipeKind kind, int track)
{
    SwipeResult result;
    if (track < 1 || track > 3) {
        result.error = "there is no track " + std::to_string(track) + " on this reader (tracks are 1 to 3)";
        return result;
    }
    if (card.tracks[static_cast<std::size_t>(track - 1)].empty()) {
        result.error = "track " + std::to_string(track) + " of this card is empty; choose a recorded track";
        return result;
    }
    SwipeReading swipe;
    std::array<codec::Corruption, 3> faults{};
    faults[static_cast<std::size_t>(track - 1)] = CorruptionOf(kind);
    result.error = Record(card, faults, swipe);
    if (result.error.empty()) {
        result.read = ToEnabledService([&](MsrServiceListener& l) { l.OnSwipe(swipe); });
    }
    return result;
}

// Raw cards and failures skip Record and go straight to the first enabled service.
bool SimulatedReader::SwipeRaw(const RawCard& card)
{
    return ToEnabledService([&](MsrServiceListener& l) { l.OnCardRead(card); });
}

bool SimulatedReader::FailRead(const std::string& why)
{
    return ToEnabledService([&](MsrServiceListener& l) { l.OnReadFailure(why); });
}

// A repeated Unplug sends no event. Every service with a listener is told, enabled or not, while
// claims and enables stay as they were.
void SimulatedReader::Unplug()
{
    std::lock_guard lock(mutex_);
    if (!plugged_) {
        return;
    }
    plugged_ = false;
    for (SimulatedService* s : services_) {
        if (s->listener_) {
            s->listener_->OnPowerState(OPOS_PS_OFF);
        }
    }
}

// Mirrors Unplug: only the change from unplugged to plugged notifies.
void SimulatedReader::Plug()
{
    std::lock_guard lock(mutex_);
    if (plugged_) {
        return;
    }
    plugged_ = true;
    for (SimulatedService* s : services_) {
        if (s->listener_) {
            s->listener_->OnPowerState(OPOS_PS_ONLINE);
        }
    }
}

bool SimulatedReader::Plugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

// Unlike swipes, this reaches the first service with a listener whether or not it is claimed,
// enabled or plugged, and it is not counted in swipesRead_.
bool SimulatedReader::FireDirectIOEvent(std::int32_t eventNumber, std::int32_t data, const std::string& text)
{
    std::lock_guard lock(mutex_);
    for (SimulatedService* s : services_) {
        if (s->listener_) {
            s->listener_->OnDirectIOEvent(eventNumber, data, text);
            return true;
        }
    }
    return false;
}

bool SimulatedReader::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return !services_.empty();
}

bool SimulatedReader::IsEnabled() const
{
    std::lock_guard lock(mutex_);
    return std::any_of(services_.begin(), services_.end(), [](const SimulatedService* s) { return s->enabled_; });
}

// Counts every delivery made through ToEnabledService, including raw cards and read failures.
std::uint64_t SimulatedReader::SwipesRead() const
{
    std::lock_guard lock(mutex_);
    return swipesRead_;
}

// Open attaches each service once; Detach removes every copy of the pointer.
void SimulatedReader::Attach(SimulatedService* service)
{
    std::lock_guard lock(mutex_);
    services_.push_back(service);
}

void SimulatedReader::Detach(SimulatedService* service)
{
    std::lock_guard lock(mutex_);
    services_.erase(std::remove(services_.begin(), services_.end(), service), services_.end());
}

}  // namespace opos
