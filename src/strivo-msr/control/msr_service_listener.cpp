// What the service reports: each report goes to the device thread, which
// decodes the tracks and puts the reading (or the power change, or the
// DirectIO event) into the control under its lock, while the same session
// is open. The events it makes are delivered later on the application's
// thread.
#include "control/msr_control_impl.h"

#include "strivo/msr/msr_dispids.h"

namespace opos {

Reading DecodeSwipe(const SwipeReading& swipe)
{
    Reading r;
    r.failed = swipe.failed;
    r.reason = swipe.reason;
    if (r.failed) {
        if (r.reason.empty()) {
            r.reason = "the reader could not read the swipe";
        }
        return r;
    }
    // Track 4 (JIS-II) is not read: no service reports CapJISTwo, so
    // Track4Data stays empty, as for a track not accessible.
    for (std::size_t t = 0; t < 3; ++t) {
        const TrackReading& in = swipe.tracks[t];
        r.tracks[t] = in;
        const auto number = static_cast<codec::Track>(t + 1);
        const std::string name = "track " + std::to_string(t + 1);
        const codec::TrackFormat* format = codec::FormatOf(number, in.charset);
        r.formats[t] = format;
        if (in.error != 0) {
            r.errors[t] = in.error;
            r.reasons[t] = in.reason.empty() ? name + ": the reader could not read it" : in.reason;
            r.tracks[t].raw.clear();
        } else if (format == nullptr) {
            if (!in.raw.empty()) {
                r.errors[t] = OPOS_E_FAILURE;
                r.reasons[t] = name + ": no track of this number is stored in that character set";
                r.tracks[t].raw.clear();
            }
        } else {
            r.decoded[t] = codec::DecodeTrack(*format, in.raw);
            if (r.decoded[t].error != codec::TrackError::None) {
                r.errors[t] = static_cast<std::int32_t>(r.decoded[t].error);
                r.reasons[t] = codec::FaultReason(*format, in.raw, r.decoded[t]);
            }
        }
    }
    return r;
}

void MsrControl::Impl::Listener::OnCardRead(const RawCard& card)
{
    SwipeReading swipe;
    for (std::size_t t = 0; t < card.tracks.size(); ++t) {
        swipe.tracks[t].raw = card.tracks[t];
    }
    OnSwipe(swipe);
}

void MsrControl::Impl::Listener::OnReadFailure(const std::string& why)
{
    SwipeReading swipe;
    swipe.failed = true;
    swipe.reason = why;
    OnSwipe(swipe);
}

void MsrControl::Impl::Listener::OnSwipe(const SwipeReading& swipe)
{
    thread_->Push([this, swipe] {
        const Reading r = DecodeSwipe(swipe);
        Enter([&r](Impl& c) { c.OnReading(r); });
    });
}

void MsrControl::Impl::Listener::OnPowerState(std::int32_t powerState)
{
    thread_->Push([this, powerState] { Enter([powerState](Impl& c) { c.OnPower(powerState); }); });
}

void MsrControl::Impl::Listener::OnDirectIOEvent(std::int32_t eventNumber, std::int32_t data, const std::string& text)
{
    thread_->Push([this, eventNumber, data, text] {
        Enter([&](Impl& c) { c.QueueOther({msrdisp::DirectIOEvent, eventNumber, data, text}); });
    });
}

}  // namespace opos
