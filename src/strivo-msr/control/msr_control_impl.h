// The inside of the OPOS MSR control object, shared by the files that
// implement it: the properties, the input queue, the session with its
// service and device thread. Each group of members is defined in the file
// named beside it. Not an interface of the device component.
#pragma once

#include "codec/card_parser.h"
#include "codec/card_types.h"
#include "codec/track_codec.h"
#include "control/device_thread.h"
#include "control/msr_control.h"
#include "control/msr_statistics.h"
#include "strivo/com/ui_thread.h"
#include "strivo/com/variant.h"
#include "strivo/msr/claim_lock.h"
#include "strivo/msr/msr_service.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace opos {

using com::OleString;
using com::Variant;

// One swipe as the device thread hands it over: each track as the service
// reported it, the format it was decoded in, its decoded form and, for a
// track that failed, its code and reason; or a read that failed as a whole.
struct Reading {
    bool failed = false;
    std::string reason;  // why the read failed as a whole
    std::array<TrackReading, 4> tracks;
    std::array<const codec::TrackFormat*, 4> formats{};  // null: no format (track 4, or an unknown set)
    std::array<codec::DecodeResult, 4> decoded;
    std::array<std::int32_t, 4> errors{};  // 0, OPOS_EMSR_START .. OPOS_EMSR_LRC or OPOS_E_FAILURE
    std::array<std::string, 4> reasons;    // why each failed track failed
};

// Decodes what a service reported (on the device thread).
Reading DecodeSwipe(const SwipeReading& swipe);

// An entry of the input queue: a card to deliver as DataEvent, or an input
// error to deliver as ErrorEvent (a bad swipe, or the report of the swipes
// dropped while the queue was full).
struct InputItem {
    std::uint64_t arrival = 0;  // order of arrival in the queue, counted per control
    bool isError = false;
    bool overflow = false;  // the report of dropped swipes (an error)
    Reading reading;
    std::int32_t tracksRead = 0;                // TracksToRead when the card was read
    std::array<std::int32_t, 4> trackErrors{};  // 0, 201..204 or 111 per track (errors only)
    std::int32_t locus = 0;                     // OPOS_EL_INPUT or OPOS_EL_INPUT_DATA (errors only)
    std::string reason;                         // why the input failed (errors only)
};

// Events that need only FreezeEvents false: status updates and DirectIO.
struct OtherEvent {
    std::int32_t dispid = 0;
    std::int32_t number = 0;
    std::int32_t data = 0;
    std::string text;
};

// The properties. Value-initialised, they are what a closed control answers.
struct Props {
    bool autoDisable = false;
    std::int32_t binaryConversion = 0;
    std::string checkHealthText;
    bool claimed = false;
    bool dataEventEnabled = false;
    bool deviceEnabled = false;
    bool freezeEvents = false;
    std::int32_t powerNotify = 0;
    std::int32_t powerState = 0;
    std::int32_t resultCode = 0;
    std::int32_t resultCodeExtended = 0;
    // Why the input error last delivered (or being delivered) failed.
    std::string errorReason;
    std::int32_t state = OPOS_S_CLOSED;
    ServiceInfo service{"", 0, "", "", false, false, false, false, 0};
    bool decodeData = false;
    bool parseDecodeData = false;
    bool transmitSentinels = false;
    std::int32_t tracksToRead = 0;
    std::int32_t errorReportingType = 0;
    // The card types this control tells apart; set by Open.
    std::string cardTypeList;
    // Data properties, filled when an event is delivered.
    std::array<OleString, 4> trackData;
    OleString track1Discretionary, track2Discretionary;
    codec::ParsedCard parsed;
    std::string cardType;                             // CardType
    std::vector<codec::CardProperty> cardProperties;  // CardPropertyList's names and their values
};

// Automation numbers: an I4 or a BOOL, read as an I4.
inline bool IsNumber(const Variant& v) { return v.is(com::VarType::I4) || v.is(com::VarType::Bool); }

inline std::int32_t ToI4(const Variant& v) { return v.is(com::VarType::Bool) ? (v.boolean() ? 1 : 0) : v.i4(); }

// The control's state belongs to the control and is kept under its lock
// (Impl::mutex): the application's thread takes it for each dispatch call
// and each delivery, the device thread for each reading it puts into the
// input queue. So DataCount, State, AutoDisable, PowerState and the queue's
// bound change the moment the device thread has a reading; only the delivery
// of events waits for the application's thread. The lock is never held
// while the application's code runs (an event handler) nor while a device
// thread is joined.
struct MsrControl::Impl {
    // What the service reports, handed to the device thread, which decodes
    // it and puts it into the control.
    class Listener final : public MsrServiceListener {
    public:
        Listener(Impl* owner, std::uint64_t generation, DeviceThread* thread)
            : owner_(owner), generation_(generation), thread_(thread)
        {}
        void OnCardRead(const RawCard& card) override;
        void OnReadFailure(const std::string& why) override;
        void OnSwipe(const SwipeReading& swipe) override;
        void OnPowerState(std::int32_t powerState) override;
        void OnDirectIOEvent(std::int32_t eventNumber, std::int32_t data, const std::string& text) override;

    private:
        // On the device thread: runs f under the control's lock if the
        // session that made this listener is still open. The control
        // outlives the device thread, which it joins before it goes.
        template <typename F>
        void Enter(F f)
        {
            std::lock_guard lock(owner_->mutex);
            if (owner_->generation == generation_ && owner_->open) {
                f(*owner_);
            }
        }
        Impl* owner_;
        std::uint64_t generation_;
        DeviceThread* thread_;
    };

    // Lets the control's lock go for its lifetime (the caller holds it), so
    // that a device thread waiting for the lock can run out and be joined.
    class Unlocked {
    public:
        explicit Unlocked(std::mutex& m) : m_(m) { m_.unlock(); }
        ~Unlocked() { m_.lock(); }
        Unlocked(const Unlocked&) = delete;
        Unlocked& operator=(const Unlocked&) = delete;

    private:
        std::mutex& m_;
    };

    Impl() = default;
    ~Impl()
    {
        std::unique_lock lock(mutex);
        CloseDevice();
    }

    std::mutex mutex;

    // Session.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::uint64_t generation = 0;
    bool open = false;
    std::string logicalName;
    std::unique_ptr<MsrService> service;
    std::unique_ptr<DeviceThread> thread;
    std::unique_ptr<Listener> listener;
    std::unique_ptr<ClaimLock> claimLock;
    std::shared_ptr<MsrStatistics> statistics;  // the device's, while open
    com::IEventSink* sink = nullptr;
    DeviceLookup lookup;

    Props p;
    std::deque<InputItem> input;
    std::uint64_t arrivals = 0;  // items queued so far: the next one's arrival
    std::int32_t dataCount = 0;
    // From the first swipe dropped on a full queue until the application
    // has taken the overflow report (or cleared the input): swipes dropped.
    bool overflowing = false;
    std::uint64_t droppedSwipes = 0;
    std::deque<OtherEvent> others;
    bool deliveryPosted = false;
    bool delivering = false;

    // The methods and enabling the device (msr_methods)
    std::int32_t Open(const std::string& name);
    std::int32_t CloseDevice();
    std::int32_t Claim(std::int32_t timeout);
    std::int32_t Release();
    std::int32_t ClearInput();
    std::int32_t CheckHealth(std::int32_t level);
    std::int32_t DirectIO(std::int32_t command, std::int32_t& data, std::string& text);
    std::int32_t RetrieveCardProperty(const std::string& name, std::string& value) const;
    // The statistics methods: the device open, claimed by this control and
    // enabled (msr_methods).
    std::int32_t StatisticsAllowed() const;
    std::int32_t RetrieveStatistics(const std::string& request, std::string& xml) const;
    std::int32_t ResetStatistics(const std::string& request);
    std::int32_t UpdateStatistics(const std::string& namesAndValues);
    bool ReaderAbsent() const;
    std::int32_t Enable();
    void Disable();

    // Property defaults (msr_properties)
    void ResetForOpen();

    // Power reporting (msr_power)
    void UpdatePower(std::int32_t reported);
    void OnPower(std::int32_t powerState);

    // The input queue (msr_input_queue)
    void OnReading(const Reading& reading);
    void DropSwipe();
    void EndOverflow();
    void Enqueue(InputItem item, bool ahead);
    void DiscardInput();
    void ClearInputQueue();
    void ClearInputBefore(std::uint64_t arrival);
    bool ErrorQueued() const;
    // A message to the library's log (stderr by default), naming the device.
    void Diagnose(strivo::msr::LogLevel level, const std::string& text) const;
    void QueueOther(OtherEvent e);

    // Event delivery (msr_event_delivery). The lock is held on entry; Fire
    // lets it go while the handler runs and answers false when the handler
    // destroyed the control (the lock is then not held again).
    void ScheduleDelivery();
    bool CanDeliverInput() const;
    void DeliverNext(std::unique_lock<std::mutex>& lock);
    bool FireOther(std::unique_lock<std::mutex>& lock, OtherEvent& e);
    bool FireError(std::unique_lock<std::mutex>& lock, const InputItem& item);
    bool Fire(std::unique_lock<std::mutex>& lock, std::int32_t dispid, std::span<Variant> args);

    // The data properties (msr_data_properties)
    void FillData(const InputItem& item, std::int32_t mask);
    std::int32_t DataStatus() const;
};

// A dispatch property get or put (msr_properties): DISP_E_MEMBERNOTFOUND for a
// DISPID that is no property (or a put of a read-only one), otherwise the
// dispatch outcome, with the OPOS result of a put in ResultCode.
com::HResult GetProperty(const MsrControl::Impl& c, std::int32_t dispid, std::span<const Variant> args,
                         Variant* result);
com::HResult PutProperty(MsrControl::Impl& c, std::int32_t dispid, std::span<const Variant> args, Variant* result);

}  // namespace opos
