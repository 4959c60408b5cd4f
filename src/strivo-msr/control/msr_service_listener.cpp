// What the service reports: each report goes through the device thread (where
// the tracks are decoded) to the user-interface thread, and reaches the
// control only while the same session is open.
#include "control/msr_control_impl.h"

#include "strivo/msr/msr_dispids.h"

namespace opos {

void MsrControl::Impl::Listener::OnCardRead(const RawCard& card)
{
    thread_->Push([this, card] {
        Reading r;
        r.raw = card;
        // Track 4 (JIS-II) is not read: no service reports CapJISTwo,
        // so Track4Data stays empty, as for a track not accessible.
        r.raw.tracks[3].clear();
        for (std::size_t t = 0; t < 3; ++t) {
            r.decoded[t] = codec::DecodeTrack(static_cast<codec::Track>(t + 1), r.raw.tracks[t]);
        }
        Post([r = std::move(r)](Impl& c) { c.OnReading(r); });
    });
}

void MsrControl::Impl::Listener::OnReadFailure(const std::string& /*why*/)
{
    thread_->Push([this] {
        Post([](Impl& c) {
            Reading r;
            r.failed = true;
            c.OnReading(r);
        });
    });
}

void MsrControl::Impl::Listener::OnPowerState(std::int32_t powerState)
{
    thread_->Push([this, powerState] { Post([powerState](Impl& c) { c.OnPower(powerState); }); });
}

void MsrControl::Impl::Listener::OnDirectIOEvent(std::int32_t eventNumber, std::int32_t data, const std::string& text)
{
    thread_->Push([this, eventNumber, data, text] {
        Post([eventNumber, data, text](Impl& c) { c.QueueOther({msrdisp::DirectIOEvent, eventNumber, data, text}); });
    });
}

}  // namespace opos
