// Event delivery: one event at a time on the user-interface thread, data and
// input errors only while DataEventEnabled and not FreezeEvents, and the
// application's answer to an ErrorEvent acted on.
#include "control/msr_control_impl.h"

#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/opos_constants.h"

#include <algorithm>
#include <limits>

namespace opos {

// Under the lock, from either thread: a delivery is posted to the
// application's thread unless one is on its way. What it delivers is judged
// when it runs (the queue, DataEventEnabled and FreezeEvents as they are
// then), so an item cleared meanwhile is simply no longer there.
void MsrControl::Impl::ScheduleDelivery()
{
    if (deliveryPosted || !open) {
        return;
    }
    deliveryPosted = true;
    com::PostToUiThread([this, alive = std::weak_ptr<int>(alive), gen = generation] {
        if (alive.expired()) {
            return;  // the control is gone
        }
        std::unique_lock lock(mutex);
        if (generation == gen) {
            deliveryPosted = false;
            DeliverNext(lock);
        }
    });
}

bool MsrControl::Impl::CanDeliverInput() const { return !input.empty() && p.dataEventEnabled && !p.freezeEvents; }

// Delivers one event and schedules the next. Events are never nested:
// while a handler runs (perhaps in a modal loop), nothing else goes out.
void MsrControl::Impl::DeliverNext(std::unique_lock<std::mutex>& lock)
{
    if (!open || delivering || p.freezeEvents) {
        return;
    }
    delivering = true;
    bool survived = true;
    if (!others.empty()) {
        OtherEvent e = std::move(others.front());
        others.pop_front();
        survived = FireOther(lock, e);
    } else if (CanDeliverInput()) {
        InputItem item = std::move(input.front());
        input.pop_front();
        if (item.isError) {
            survived = FireError(lock, item);
        } else {
            --dataCount;
            FillData(item, item.tracksRead);
            p.dataEventEnabled = false;
            std::array<Variant, 1> args = {Variant::FromI4(DataStatus())};
            survived = Fire(lock, msrdisp::DataEvent, args);
        }
    }
    if (!survived) {
        return;
    }
    delivering = false;
    // Deliveries posted while the handler ran found it busy and did
    // nothing; what is waiting now goes out next, also when the handler
    // closed and opened the device again (a new session's events).
    if (open && (!others.empty() || CanDeliverInput())) {
        ScheduleDelivery();
    }
}

bool MsrControl::Impl::FireOther(std::unique_lock<std::mutex>& lock, OtherEvent& e)
{
    if (e.dispid == msrdisp::StatusUpdateEvent) {
        std::array<Variant, 1> args = {Variant::FromI4(e.number)};
        return Fire(lock, e.dispid, args);
    }
    std::int32_t data = e.data;
    OleString text = com::OleFromNarrow(e.text);
    std::array<Variant, 3> args = {Variant::FromI4(e.number), Variant::RefI4(&data), Variant::RefBstr(&text)};
    return Fire(lock, e.dispid, args);
}

bool MsrControl::Impl::FireError(std::unique_lock<std::mutex>& lock, const InputItem& item)
{
    const std::uint64_t gen = generation;
    const bool trackMode = p.errorReportingType == MSR_ERT_TRACK && !item.reading.failed;
    std::int32_t rc = OPOS_E_FAILURE;
    std::int32_t ext = 0;
    if (trackMode) {
        rc = OPOS_E_EXTENDED;
        std::uint32_t packed = 0;
        std::int32_t badTracks = 0;
        for (std::size_t t = 0; t < 4; ++t) {
            packed |= static_cast<std::uint32_t>(item.trackErrors[t] & 0xFF) << (8 * t);
            if (item.trackErrors[t] != 0) {
                badTracks |= 1 << t;
            }
        }
        ext = static_cast<std::int32_t>(packed);
        // The tracks that were read well are delivered with the error.
        FillData(item, item.tracksRead & ~badTracks);
    } else if (item.overflow) {
        // The overflow report: OPOS_E_FAILURE with the number of swipes
        // dropped in ResultCodeExtended. Input is taken again from here.
        ext =
            static_cast<std::int32_t>(std::min<std::uint64_t>(droppedSwipes, std::numeric_limits<std::int32_t>::max()));
        EndOverflow();
    }
    p.errorReason = item.overflow ? std::to_string(ext) +
                                        " swipes were dropped: the input queue was full because the application did "
                                        "not take its events"
                                  : item.reason;
    p.resultCode = rc;
    p.resultCodeExtended = ext;
    p.state = OPOS_S_ERROR;
    p.dataEventEnabled = false;
    // The response handed in is the locus's default: continue input when
    // data is buffered behind the error, clear otherwise.
    const std::int32_t fallback = item.locus == OPOS_EL_INPUT_DATA ? OPOS_ER_CONTINUEINPUT : OPOS_ER_CLEAR;
    std::int32_t response = fallback;
    std::array<Variant, 4> args = {Variant::FromI4(rc), Variant::FromI4(ext), Variant::FromI4(item.locus),
                                   Variant::RefI4(&response)};
    // What the response acts on: what was queued when the event went out.
    const std::uint64_t queuedBefore = arrivals;
    if (!Fire(lock, msrdisp::ErrorEvent, args)) {
        return false;  // the handler destroyed the control
    }
    if (generation != gen) {
        return true;  // the handler closed the device
    }
    // The application's answer to an input error:
    // - ER_CLEAR clears the buffered data and error events and leaves
    //   the error state. Buffered means queued when the event went out:
    //   what the reader read while the application made up its mind (a
    //   card swiped again after a bad read, while a prompt was up) is new
    //   input and stays queued;
    // - ER_RETRY leaves the error state and keeps the data queued behind
    //   the error. A card cannot be read again once it has gone through
    //   the reader, so retrying is waiting for the next swipe;
    // - ER_CONTINUEINPUT (locus EL_INPUT_DATA) keeps the error state
    //   while the buffered data is delivered; once all of it has been
    //   delivered and DataEventEnabled is TRUE again, a second ErrorEvent
    //   for the same error, with locus EL_INPUT, follows. It is queued
    //   behind that data here. At locus EL_INPUT no data was buffered
    //   before the error, so there is nothing to continue through: the
    //   error state ends and what came in since stays queued, as the
    //   operator who picked "Continue Input" expects.
    // Any value that is no response gets the locus's default.
    if (response != OPOS_ER_RETRY && response != OPOS_ER_CLEAR && response != OPOS_ER_CONTINUEINPUT) {
        response = fallback;
    }
    if (response == OPOS_ER_CLEAR) {
        ClearInputBefore(queuedBefore);
    } else if (response == OPOS_ER_CONTINUEINPUT && item.locus == OPOS_EL_INPUT_DATA) {
        InputItem followUp = item;
        followUp.locus = OPOS_EL_INPUT;
        Enqueue(std::move(followUp), false);
    }
    p.state = ErrorQueued() ? OPOS_S_ERROR : OPOS_S_IDLE;
    return true;
}

// The handler runs without the lock: it calls the control back, and the
// device thread goes on queueing what the reader reads meanwhile.
bool MsrControl::Impl::Fire(std::unique_lock<std::mutex>& lock, std::int32_t dispid, std::span<Variant> args)
{
    com::IEventSink* const to = sink;
    if (!to) {
        return true;
    }
    const std::weak_ptr<int> token = alive;
    lock.unlock();
    to->Invoke(dispid, args);
    if (token.expired()) {
        return false;
    }
    lock.lock();
    return true;
}

}  // namespace opos
