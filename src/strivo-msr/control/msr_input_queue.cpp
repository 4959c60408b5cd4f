// The input queue: what the reader read while the device was enabled waits
// here as data (DataEvent) or input errors (ErrorEvent) until the
// application takes it; DataCount, ClearInput and the bound of the queue.
// The device thread queues each reading the moment it has decoded it (under
// the control's lock), so the queue, DataCount, State and AutoDisable are
// what the reader did, whether or not the application's loop has run since.
#include "control/msr_control_impl.h"

#include "log/library_log.h"
#include "strivo/msr/opos_constants.h"

namespace opos {

void MsrControl::Impl::OnReading(const Reading& reading)
{
    if (!p.deviceEnabled) {
        return;  // input is taken only while enabled
    }
    if (overflowing || input.size() >= kMaxQueuedInput) {
        DropSwipe();
        return;
    }
    InputItem item;
    item.reading = reading;
    item.tracksRead = p.tracksToRead;
    item.isError = reading.failed;
    item.reason = reading.reason;
    for (std::size_t t = 0; t < 4 && !reading.failed; ++t) {
        if ((p.tracksToRead & (1 << t)) && reading.errors[t] != 0) {
            item.trackErrors[t] = reading.errors[t];
            item.isError = true;
            item.reason += (item.reason.empty() ? "" : "; ") + reading.reasons[t];
        }
    }
    if (statistics) {
        statistics->CountSwipe(reading.failed, item.trackErrors);
    }
    if (item.isError) {
        Diagnose(strivo::msr::LogLevel::Info, "a swipe could not be read: " + item.reason);
        // An input error goes ahead of the data already queued, with
        // locus EL_INPUT_DATA when there is such data.
        item.locus = dataCount > 0 ? OPOS_EL_INPUT_DATA : OPOS_EL_INPUT;
        Enqueue(std::move(item), true);
        p.state = OPOS_S_ERROR;
    } else {
        Enqueue(std::move(item), false);
        ++dataCount;
        if (p.autoDisable) {
            Disable();
        }
    }
    ScheduleDelivery();
}

// A swipe that finds the queue full is dropped and counted. The first
// one queues the overflow report at the end of the queue, behind what
// the application has not taken yet, and says so in the log; until the
// application has taken that report every further swipe is dropped and
// counted in it, so that the loss is one run of swipes, reported once,
// and the queue never grows past its bound and the report.
void MsrControl::Impl::DropSwipe()
{
    if (!overflowing) {
        overflowing = true;
        InputItem report;
        report.isError = true;
        report.overflow = true;
        report.reading.failed = true;
        report.locus = OPOS_EL_INPUT;
        Enqueue(std::move(report), false);
        p.state = OPOS_S_ERROR;
        Diagnose(strivo::msr::LogLevel::Warning,
                 std::to_string(input.size() - 1) +
                     " input events wait undelivered (the application is not taking them); swipes are "
                     "dropped from now on and counted in an ErrorEvent at the end of the queue");
        ScheduleDelivery();
    }
    ++droppedSwipes;
}

// Ends the overflow: its report has been delivered or cleared.
void MsrControl::Impl::EndOverflow()
{
    if (overflowing) {
        Diagnose(strivo::msr::LogLevel::Warning,
                 std::to_string(droppedSwipes) + " swipes were dropped while the input queue was full");
    }
    overflowing = false;
    droppedSwipes = 0;
}

// Queues an item at the end, or an input error ahead of the data (behind
// the errors already waiting), and numbers it in order of arrival.
void MsrControl::Impl::Enqueue(InputItem item, bool ahead)
{
    item.arrival = arrivals++;
    auto pos = input.end();
    if (ahead) {
        pos = input.begin();
        while (pos != input.end() && pos->isError) {
            ++pos;
        }
    }
    input.insert(pos, std::move(item));
}

void MsrControl::Impl::DiscardInput()
{
    input.clear();
    dataCount = 0;
    EndOverflow();
}

void MsrControl::Impl::ClearInputQueue()
{
    DiscardInput();
    p.state = OPOS_S_IDLE;
}

// Clears the items that arrived before the given one and leaves those that
// came after (read while the application answered an ErrorEvent).
void MsrControl::Impl::ClearInputBefore(std::uint64_t arrival)
{
    bool overflowCleared = false;
    std::erase_if(input, [&](const InputItem& i) {
        if (i.arrival >= arrival) {
            return false;
        }
        overflowCleared = overflowCleared || i.overflow;
        dataCount -= i.isError ? 0 : 1;
        return true;
    });
    if (overflowCleared) {
        EndOverflow();
    }
}

bool MsrControl::Impl::ErrorQueued() const
{
    for (const InputItem& i : input) {
        if (i.isError) {
            return true;
        }
    }
    return false;
}

void MsrControl::Impl::Diagnose(strivo::msr::LogLevel level, const std::string& text) const
{
    strivo::msr::Log(level, MsrControl::kDescription, logicalName, text);
}

void MsrControl::Impl::QueueOther(OtherEvent e)
{
    others.push_back(std::move(e));
    ScheduleDelivery();
}

}  // namespace opos
