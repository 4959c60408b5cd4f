// The interface between the MSR control object and a service object (the
// piece that talks to one kind of reader). The control owns the UnifiedPOS
// rules; a service only opens, claims and enables its reader, reports what it
// reads and how its power stands, and answers health checks and DirectIO.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace opos {

// A service's own settings, as stored with its device entry (port, speed,
// input device, ...). Names compare exactly; values are text.
using ServiceSettings = std::map<std::string, std::string>;

// One swipe as the reader recorded it: the raw stripe bytes of tracks 1 to 3
// (start sentinel through LRC, one byte per character with its parity bit).
// An empty track was not recorded. The fourth slot is the JIS-II track, which
// no service records (CapJISTwo false); the control ignores it.
struct RawCard {
    std::array<std::vector<std::uint8_t>, 4> tracks;
};

// How a track's characters are stored on the stripe (ISO/IEC 7811): the
// alphanumeric set (six data bits and a parity bit, start sentinel '%') or
// the numeric set (four data bits and a parity bit, start sentinel ';').
// Standard is the set of the track's number: alphanumeric for track 1,
// numeric for tracks 2 and 3. A driver's licence or ID card (AAMVA) carries
// its track 3 in the alphanumeric set.
enum class TrackCharset : std::uint8_t { Standard, Alphanumeric, Numeric };

// One track of a swipe (SwipeReading).
struct TrackReading {
    // The stored form, as a track of RawCard; empty when the track was not
    // recorded.
    std::vector<std::uint8_t> raw;
    TrackCharset charset = TrackCharset::Standard;
    // A track the reader saw but the service could not record (more
    // characters than the track holds, a character outside its set, no end
    // sentinel): its code, OPOS_EMSR_START .. OPOS_EMSR_LRC or
    // OPOS_E_FAILURE, with raw empty. 0 for a track recorded or absent.
    std::int32_t error = 0;
    // Why the track failed, for people: which character or byte, where, and
    // what was expected. Empty when it did not fail.
    std::string reason;
};

// One swipe as a service reports it with OnSwipe: each track on its own, so
// that one bad track does not sink the others.
struct SwipeReading {
    std::array<TrackReading, 4> tracks;
    // True when nothing of the swipe could be told apart (no track at all);
    // reason says why and the tracks are not looked at.
    bool failed = false;
    std::string reason;
};

// What a service tells about itself and its reader once it is open.
struct ServiceInfo {
    std::string serviceDescription;
    std::int32_t serviceVersion = 0;  // major * 1000000 + minor * 1000 + build
    std::string physicalDeviceDescription;
    std::string physicalDeviceName;
    bool capISO = true;
    bool capJISOne = false;
    bool capJISTwo = false;
    bool capTransmitSentinels = false;
    std::int32_t capPowerReporting = 0;  // OPOS_PR_NONE / STANDARD / ADVANCED
};

// The control's side of a service. A service calls these from any thread
// (its own reading thread, a test, a window); the control hands every call on
// to its device thread, so the calls return at once and never call back into
// the service.
class MsrServiceListener {
public:
    virtual ~MsrServiceListener() = default;
    // A card was swiped while the reader was enabled.
    virtual void OnCardRead(const RawCard& card) = 0;
    // The reader saw a swipe but could not record it at all (no per-track
    // information); why says what went wrong, and the control hands it on
    // with the error.
    virtual void OnReadFailure(const std::string& why) = 0;
    // The reader's power state changed: OPOS_PS_ONLINE, OPOS_PS_OFF (off or
    // detached), OPOS_PS_OFFLINE (powered but not answering), or
    // OPOS_PS_OFF_OFFLINE when the service cannot tell those two apart. The
    // control reports it in the form CapPowerReporting allows.
    virtual void OnPowerState(std::int32_t powerState) = 0;
    // The service has something to tell the application outside the device
    // model (fired as DirectIOEvent).
    virtual void OnDirectIOEvent(std::int32_t eventNumber, std::int32_t data, const std::string& text) = 0;
    // A swipe, track by track, with the reason of each failure. The control
    // takes this form; the default hands the swipe on as OnCardRead (the
    // recorded tracks) or OnReadFailure, for a listener that only knows those.
    virtual void OnSwipe(const SwipeReading& swipe)
    {
        if (swipe.failed) {
            OnReadFailure(swipe.reason);
            return;
        }
        RawCard card;
        for (std::size_t t = 0; t < card.tracks.size(); ++t) {
            card.tracks[t] = swipe.tracks[t].raw;
        }
        OnCardRead(card);
    }
};

// A service object. The control calls every member from its user-interface
// thread, in the order open, claim, enable ... disable, release, close. The
// results are OPOS result codes: 0 or one of 101..114.
class MsrService {
public:
    virtual ~MsrService() = default;

    // Starts the service for the logical device with its settings. Anything
    // but 0 means the service cannot start (the control answers
    // OPOS_E_NOSERVICE). The listener stays valid until Close returns.
    virtual std::int32_t Open(const std::string& logicalName, const ServiceSettings& settings,
                              MsrServiceListener* listener) = 0;
    virtual void Close() = 0;
    virtual ServiceInfo Info() const = 0;

    // Takes the reader for this process (the control has taken the claim
    // lock already). OPOS_E_NOHARDWARE when no reader is connected.
    virtual std::int32_t Claim() = 0;
    virtual void Release() = 0;
    // Starts or stops reporting swipes. Enabling answers OPOS_E_NOHARDWARE
    // when no reader is connected; disabling always succeeds.
    virtual std::int32_t Enable(bool enable) = 0;
    // The reader's power state now, in the terms of OnPowerState.
    virtual std::int32_t PowerState() const = 0;

    // Runs the health check of the given level (1 internal, 2 external,
    // 3 interactive) and sets text to a line that names the level and the
    // outcome. The interactive level may show the service's own dialog.
    virtual std::int32_t CheckHealth(std::int32_t level, std::string& text) = 0;
    // A service-specific command; data and text are in-out.
    virtual std::int32_t DirectIO(std::int32_t command, std::int32_t& data, std::string& text) = 0;
};

}  // namespace opos
