// The watches of reader activity, the wrapper that reports every service's
// opening, connection and outcomes, and the byte descriptions.
#include "readers/activity_hub.h"

#include "codec/track_codec.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace strivo::msr {

namespace {

// One registered watch: the logical name it follows and the function that receives each matching
// activity.
struct Watcher {
    std::string logicalName;  // "" for every reader
    ActivityWatch::Callback callback;
};

// What the readers last said of themselves, for a watch made later.
struct ReaderState {
    // The last Opened activity of this logical name. PublishActivity replaces it when the reader
    // opens again and drops the whole entry when the reader closes.
    ReaderActivity opened;
    // The last Connection activity after the opening. It stays empty until the reader reports one,
    // so a new watch then gets only the opening.
    std::optional<ReaderActivity> connection;
};

// The single shared state of all watches and all publishing services. Every map and the id counter
// change only under mutex; only `any` is also read without it.
struct Hub {
    std::mutex mutex;  // held while a callback runs, so that a watch ends only between calls
    // Keyed by the id each ActivityWatch gets, so that a watch can remove itself by id alone.
    std::map<std::uint64_t, Watcher> watchers;
    // The readers that are open now, by logical name; a watch made later is first told of these.
    std::map<std::string, ReaderState> open;
    // Grows by one for each watch and never goes back, so an id is not handed out twice in a run.
    std::uint64_t nextId = 1;
    // A hint that can be read without the lock, so readers can skip building activity.
    // PublishActivity still decides under the lock who gets each activity.
    std::atomic<bool> any{false};
};

// A function-local static, so the hub is built on first use from whichever thread gets there
// first.
Hub& TheHub()
{
    static Hub hub;
    return hub;
}

}  // namespace

// Tells the new callback what each matching open reader last said: its opening, then its
// connection if known. Only then is the watch registered. All of this happens under the hub lock,
// so no published activity can fall between the catch-up and the registration.
ActivityWatch::ActivityWatch(const std::string& logicalName, Callback callback)
{
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    id_ = hub.nextId++;
    for (const auto& [name, state] : hub.open) {
        if (logicalName.empty() || logicalName == name) {
            callback(state.opened);
            if (state.connection) {
                callback(*state.connection);
            }
        }
    }
    // Registered after the catch-up, so a callback that throws during the catch-up leaves no watch
    // behind.
    hub.watchers[id_] = Watcher{logicalName, std::move(callback)};
    hub.any = true;
}

// Because callbacks run under the same lock, once this returns the callback is never called again.
ActivityWatch::~ActivityWatch()
{
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    hub.watchers.erase(id_);
    // Recomputed rather than cleared, because other watches may remain.
    hub.any = !hub.watchers.empty();
}

// Makes bytes readable in a single line. Control bytes below 32 become their ASCII names, 127
// becomes <DEL>, and bytes above 127 become two upper-case hex digits. For example, "%B" followed
// by 0x03 and 0xC1 gives "%B<ETX><C1>".
std::string DescribeBytes(const std::string& bytes)
{
    static constexpr const char* kNames[32] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",  "VT",  "FF", "CR", "SO", "SI",
        "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32) {
            out += std::string("<") + kNames[b] + ">";
        } else if (b == 127) {
            out += "<DEL>";
        } else if (b > 127) {
            // The high nibble and then the low one. For 0xC1, 0xC1 >> 4 is 12 and gives 'C', and
            // 0xC1 & 15 is 1 and gives '1'.
            out += std::string("<") + kHex[b >> 4] + kHex[b & 15] + ">";
        } else {
            out += ch;
        }
    }
    return out;
}

// Two lower-case hex digits per byte with no separator. For example, 0x0A then 0xFF gives "0aff".
// FromHex in the capture reader turns this back into the bytes.
std::string HexBytes(const std::string& bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace strivo::msr

namespace opos {

using strivo::msr::ReaderActivity;

// Relaxed is enough here: a stale answer costs only one skipped or one unneeded activity. It does
// not change what the hub holds.
bool ActivityWatched() { return strivo::msr::TheHub().any.load(std::memory_order_relaxed); }

// Updates the remembered reader state first, then calls every matching watch, all under one lock.
// A watch made at the same time therefore sees this activity either in its catch-up or as a call,
// never both.
void PublishActivity(const ReaderActivity& activity)
{
    strivo::msr::Hub& hub = strivo::msr::TheHub();
    std::lock_guard lock(hub.mutex);
    switch (activity.kind) {
    case ReaderActivity::Kind::Opened:
        hub.open[activity.logicalName] = {activity, std::nullopt};
        break;
    case ReaderActivity::Kind::Closed:
        hub.open.erase(activity.logicalName);
        break;
    case ReaderActivity::Kind::Connection:
        // A Connection for a reader that is not open is still passed to the watches, but it is not
        // remembered.
        if (auto it = hub.open.find(activity.logicalName); it != hub.open.end()) {
            it->second.connection = activity;
        }
        break;
    default:
        break;
    }
    // A watch with an empty name gets the activity of every reader.
    for (const auto& [id, watcher] : hub.watchers) {
        if (watcher.logicalName.empty() || watcher.logicalName == activity.logicalName) {
            watcher.callback(activity);
        }
    }
}

// Microseconds since the clock's epoch. For example, a time point 1.5 ms after the epoch gives
// 1500.
std::int64_t ActivityTime(SwipeFramer::Clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// Builds the activity a watch sees when a swipe ends. It holds whether the swipe failed and why,
// whether it was delivered, and for each track its presence, error and data length, checked again
// here against the track's format.
ReaderActivity OutcomeActivity(const std::string& logicalName, const SwipeReading& swipe,
                               SwipeFramer::Clock::time_point at, bool delivered)
{
    ReaderActivity a;
    a.kind = ReaderActivity::Kind::Outcome;
    a.logicalName = logicalName;
    a.atUs = ActivityTime(at);
    a.failed = swipe.failed;
    a.why = swipe.reason;
    a.delivered = delivered;
    for (std::size_t t = 0; t < a.tracks.size(); ++t) {
        const TrackReading& r = swipe.tracks[t];
        ReaderActivity::Track& out = a.tracks[t];
        // A track counts as present if it holds bytes or the reader gave it an error, even an
        // empty track with an error.
        out.present = !r.raw.empty() || r.error != 0;
        out.error = r.error;
        out.reason = r.reason;
        // Tracks with their own error, or with no bytes, keep that error and are not decoded.
        if (r.error != 0 || r.raw.empty()) {
            continue;
        }
        // A recorded track is checked as the control checks it (start and
        // end sentinel, parity, LRC), so that a bad stripe shows here too.
        const codec::TrackFormat* format = codec::FormatOf(static_cast<codec::Track>(t + 1), r.charset);
        // The numbering is one-based: index 0 is track 1.
        if (format == nullptr) {
            out.error = OPOS_E_FAILURE;
            out.reason = "track " + std::to_string(t + 1) + ": no track of this number is stored in that character set";
            continue;
        }
        const codec::DecodeResult decoded = codec::DecodeTrack(*format, r.raw);
        if (decoded.error != codec::TrackError::None) {
            // The decode error goes out as its numeric enum value, and FaultReason gives the text.
            out.error = static_cast<std::int32_t>(decoded.error);
            out.reason = codec::FaultReason(*format, r.raw, decoded);
        }
        out.length = decoded.data.size();  // the data characters, without sentinels and LRC
    }
    return a;
}

// Records what the stripe itself held: the stored bytes, character set and error of each of the
// three tracks. A capture can then replay the swipe exactly. SwipeOfStripe turns it back into a
// reading.
ReaderActivity StripeActivity(const std::string& logicalName, const SwipeReading& swipe,
                              SwipeFramer::Clock::time_point at)
{
    ReaderActivity a;
    a.kind = ReaderActivity::Kind::Stripe;
    a.logicalName = logicalName;
    a.atUs = ActivityTime(at);
    a.failed = swipe.failed;
    a.why = swipe.reason;
    for (std::size_t t = 0; t < 3; ++t) {
        const TrackReading& r = swipe.tracks[t];
        a.stripe[t].assign(r.raw.begin(), r.raw.end());
        a.charsets[t] = static_cast<int>(r.charset);
        a.tracks[t].present = !r.raw.empty() || r.error != 0;
        a.tracks[t].error = r.error;
        a.tracks[t].reason = r.reason;
    }
    return a;
}

// The inverse of StripeActivity. It restores the raw bytes, character sets, track errors and
// failure, but nothing that OutcomeActivity would derive.
SwipeReading SwipeOfStripe(const ReaderActivity& stripe)
{
    SwipeReading swipe;
    swipe.failed = stripe.failed;
    swipe.reason = stripe.why;
    for (std::size_t t = 0; t < 3; ++t) {
        TrackReading& r = swipe.tracks[t];
        r.raw.assign(stripe.stripe[t].begin(), stripe.stripe[t].end());
        r.charset = static_cast<TrackCharset>(stripe.charsets[t]);
        r.error = stripe.tracks[t].error;
        r.reason = stripe.tracks[t].reason;
    }
    return swipe;
}

// The swipe is parsed even when no one watches, because the listener needs the reading. SwipeEnded
// is published before the outcome, so a watch sees the bytes before the verdict.
void HandOnFramedSwipe(const std::string& logicalName, const FramedSwipe& swipe, SwipeFramer::Clock::time_point at,
                       bool deliver, MsrServiceListener& listener)
{
    const SwipeReading reading = ReadFramedSwipe(swipe);
    if (ActivityWatched()) {
        ReaderActivity a;
        a.kind = ReaderActivity::Kind::SwipeEnded;
        a.logicalName = logicalName;
        a.atUs = ActivityTime(at);
        a.bytes = swipe.text;
        a.why = SwipeEndName(swipe.end);
        PublishActivity(a);
        // A swipe handed on is reported by the listener's wrapper; one
        // dropped here (the device not enabled) is reported as dropped.
        if (!deliver) {
            PublishActivity(OutcomeActivity(logicalName, reading, at, false));
        }
    }
    if (deliver) {
        ReportSwipe(reading, listener);
    }
}

// Does nothing when no watch exists, so idle key handling costs only one atomic load.
void PublishKey(const std::string& logicalName, std::uint16_t code, std::int32_t value, char typed,
                SwipeFramer::Clock::time_point at)
{
    if (!ActivityWatched()) {
        return;
    }
    ReaderActivity a;
    a.kind = ReaderActivity::Kind::Key;
    a.logicalName = logicalName;
    a.atUs = ActivityTime(at);
    a.keyCode = code;
    a.keyValue = value;
    // libevdev gives null for a code it has no name for. That code is then shown as, for example,
    // "KEY_999".
    const char* name = libevdev_event_code_get_name(EV_KEY, code);
    a.keyName = name != nullptr ? name : "KEY_" + std::to_string(code);
    a.typed = typed;
    PublishActivity(a);
}

void PublishChunk(const std::string& logicalName, std::string_view bytes, SwipeFramer::Clock::time_point at)
{
    if (!ActivityWatched()) {
        return;
    }
    ReaderActivity a;
    a.kind = ReaderActivity::Kind::Chunk;
    a.logicalName = logicalName;
    a.atUs = ActivityTime(at);
    a.bytes = std::string(bytes);
    PublishActivity(a);
}

namespace {

// The readers' clock, in activity microseconds, for activities that carry no time of their own.
std::int64_t Now() { return ActivityTime(SwipeFramer::Clock::now()); }

// Hands everything on to the control's listener, reporting what passes.
class ActivityListener final : public MsrServiceListener {
public:
    // stripes: the service hands its swipes on as read from the stripe (the
    // simulated reader), so they are reported as stripes too.
    ActivityListener(MsrServiceListener* inner, std::string logicalName, bool stripes, bool reportsConnection)
        : inner_(inner), logicalName_(std::move(logicalName)), stripes_(stripes), reportsConnection_(reportsConnection)
    {}

    // Each callback reports before it forwards. A watch therefore sees the outcome before the
    // control's listener acts on the swipe. A card given as raw tracks is reported with only their
    // bytes.
    void OnCardRead(const RawCard& card) override
    {
        if (ActivityWatched()) {
            SwipeReading swipe;
            for (std::size_t t = 0; t < 3; ++t) {
                swipe.tracks[t].raw = card.tracks[t];
            }
            Report(swipe);
        }
        inner_->OnCardRead(card);
    }
    void OnReadFailure(const std::string& why) override
    {
        if (ActivityWatched()) {
            SwipeReading swipe;
            swipe.failed = true;
            swipe.reason = why;
            Report(swipe);
        }
        inner_->OnReadFailure(why);
    }
    void OnSwipe(const SwipeReading& swipe) override
    {
        if (ActivityWatched()) {
            Report(swipe);
        }
        inner_->OnSwipe(swipe);
    }
    // Published even when no one watches, so that the hub's remembered connection stays current
    // for a watch made later.
    void OnPowerState(std::int32_t powerState) override
    {
        // A service that reports its connection itself already gave the reason, and a second
        // report from the power state would repeat it.
        if (!reportsConnection_) {
            PublishActivity(ConnectionActivity(logicalName_, powerState));
        }
        inner_->OnPowerState(powerState);
    }
    void OnDirectIOEvent(std::int32_t eventNumber, std::int32_t data, const std::string& text) override
    {
        inner_->OnDirectIOEvent(eventNumber, data, text);
    }

    static ReaderActivity ConnectionActivity(const std::string& logicalName, std::int32_t powerState)
    {
        ReaderActivity a;
        a.kind = ReaderActivity::Kind::Connection;
        a.logicalName = logicalName;
        a.atUs = Now();
        // Only OPOS_PS_ONLINE counts as present. Every other power state is absent, with a reason
        // chosen by the state.
        a.present = powerState == OPOS_PS_ONLINE;
        switch (powerState) {
        case OPOS_PS_ONLINE:
            break;
        case OPOS_PS_OFF:
            a.why = "the reader is unplugged or switched off";
            break;
        case OPOS_PS_OFFLINE:
            a.why = "the reader is there but does not answer (its port hung up)";
            break;
        default:
            a.why = "the reader is off or does not answer";
            break;
        }
        return a;
    }

private:
    // Both activities use the same moment. The stripe goes first, so a capture records the stored
    // tracks before the outcome.
    void Report(const SwipeReading& swipe) const
    {
        const auto now = SwipeFramer::Clock::now();
        if (stripes_) {
            PublishActivity(StripeActivity(logicalName_, swipe, now));
        }
        PublishActivity(OutcomeActivity(logicalName_, swipe, now, true));
    }

    MsrServiceListener* inner_;
    std::string logicalName_;
    bool stripes_;
    bool reportsConnection_;
};

// Wraps any service. The listener it gives the inner service is its own ActivityListener, which
// forwards to the control's listener. Everything except Open and Close is passed straight through.
class ActivityService final : public MsrService {
public:
    ActivityService(std::unique_ptr<MsrService> inner, std::string serviceName)
        : inner_(std::move(inner)), serviceName_(std::move(serviceName))
    {}
    ~ActivityService() override { Close(); }

    std::int32_t Open(const std::string& logicalName, const ServiceSettings& settings,
                      MsrServiceListener* listener) override
    {
        // While already open, the call goes straight to the inner service and publishes nothing.
        if (open_) {
            return inner_->Open(logicalName, settings, listener);
        }
        // An empty marker interface, found by dynamic_cast. Its presence alone switches off the
        // power-state connection reports in this wrapper and in its listener.
        const bool reportsConnection = dynamic_cast<const ConnectionReporter*>(inner_.get()) != nullptr;
        listener_ = std::make_unique<ActivityListener>(
            listener, logicalName, serviceName_ == strivo::msr::kSimulatedService, reportsConnection);
        logicalName_ = logicalName;
        // Said before the service starts its reading thread, so that a
        // watch sees the opening before the first bytes; a player says
        // what it plays once it has read it (it plays nothing before it is
        // enabled).
        const auto* identity = dynamic_cast<const ActivityIdentity*>(inner_.get());
        if (identity == nullptr) {
            PublishActivity(OpenedActivity(logicalName, settings));
        }
        // The inner service receives the wrapping listener, which the wrapper owns for as long as
        // it lives.
        const std::int32_t rc = inner_->Open(logicalName, settings, listener_.get());
        // An Opened that was already published is undone with Closed, so the hub does not keep a
        // reader that never opened. A player published nothing yet, so there is nothing to undo.
        if (rc != OPOS_SUCCESS) {
            if (identity == nullptr) {
                PublishClosed();
            }
            return rc;
        }
        // A player's Opened is built from the settings and then overwritten by Identify with the
        // kind of reader it plays.
        if (identity != nullptr) {
            ReaderActivity opened = OpenedActivity(logicalName, settings);
            identity->Identify(opened);
            PublishActivity(opened);
        }
        // Set only after success, so Close publishes Closed only for an opening that succeeded.
        open_ = true;
        // The first connection state, from the power state at open time. Later changes arrive
        // through OnPowerState.
        if (!reportsConnection) {
            PublishActivity(ActivityListener::ConnectionActivity(logicalName, inner_->PowerState()));
        }
        return rc;
    }
    // The inner service is closed before Closed is published. Closing several times, including
    // from the destructor, publishes Closed at most once per successful Open.
    void Close() override
    {
        inner_->Close();
        if (open_) {
            open_ = false;
            PublishClosed();
        }
    }
    ServiceInfo Info() const override { return inner_->Info(); }
    std::int32_t Claim() override { return inner_->Claim(); }
    void Release() override { inner_->Release(); }
    std::int32_t Enable(bool enable) override { return inner_->Enable(enable); }
    std::int32_t PowerState() const override { return inner_->PowerState(); }
    std::int32_t CheckHealth(std::int32_t level, std::string& text) override
    {
        return inner_->CheckHealth(level, text);
    }
    std::int32_t DirectIO(std::int32_t command, std::int32_t& data, std::string& text) override
    {
        return inner_->DirectIO(command, data, text);
    }

private:
    ReaderActivity OpenedActivity(const std::string& logicalName, const ServiceSettings& settings) const
    {
        ReaderActivity a;
        a.kind = ReaderActivity::Kind::Opened;
        a.logicalName = logicalName;
        a.atUs = Now();
        a.service = serviceName_;
        a.settings = settings;
        // Checked in this order, so a later key wins. For example, with both "Port" and "File"
        // set, port is the File value.
        for (const char* key : {"Port", "Device", "File"}) {
            if (auto it = settings.find(key); it != settings.end()) {
                a.port = it->second;
            }
        }
        a.layout = ActivityLayout(serviceName_, settings);
        return a;
    }
    // Uses the logical name remembered by Open, since Close receives none.
    void PublishClosed() const
    {
        ReaderActivity a;
        a.kind = ReaderActivity::Kind::Closed;
        a.logicalName = logicalName_;
        a.atUs = Now();
        PublishActivity(a);
    }

    std::unique_ptr<MsrService> inner_;
    std::string serviceName_;
    std::string logicalName_;
    std::unique_ptr<ActivityListener> listener_;
    bool open_ = false;
};

}  // namespace

// Used by services that report their connection themselves (ConnectionReporter), with their own
// reason.
void PublishConnection(const std::string& logicalName, bool present, const std::string& why)
{
    ReaderActivity a;
    a.kind = ReaderActivity::Kind::Connection;
    a.logicalName = logicalName;
    a.atUs = Now();
    a.present = present;
    a.why = why;
    PublishActivity(a);
}

// Only the wedge service has a layout. For example, Layout "de" with Variant "nodeadkeys" gives
// "de(nodeadkeys)". No Layout with Variant "x" gives "us(x)". An empty Variant adds nothing.
std::string ActivityLayout(const std::string& service, const ServiceSettings& settings)
{
    if (service != strivo::msr::kWedgeService) {
        return "";
    }
    auto layout = settings.find("Layout");
    auto variant = settings.find("Variant");
    std::string out = layout != settings.end() ? layout->second : "us";
    if (variant != settings.end() && !variant->second.empty()) {
        out += "(" + variant->second + ")";
    }
    return out;
}

std::unique_ptr<MsrService> WithActivity(std::unique_ptr<MsrService> inner, const std::string& serviceName)
{
    // A service the factory could not make stays null and is not wrapped.
    if (inner == nullptr) {
        return nullptr;
    }
    return std::make_unique<ActivityService>(std::move(inner), serviceName);
}

}  // namespace opos
