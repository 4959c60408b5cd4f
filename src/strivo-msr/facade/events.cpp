// The process's event queue as a program sees it: a descriptor to wait on,
// and delivery on the calling thread.
#include "strivo/msr/reader.h"

#include "control/msr_control.h"
#include "facade/event_count.h"
#include "strivo/com/ui_thread.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <poll.h>

namespace strivo::msr {

namespace {

thread_local long t_events = 0;

}  // namespace

void CountEvent() { ++t_events; }

long EventsCounted() { return t_events; }

int EventFd() { return com::PendingTasksFd(); }

int DeliverEvents()
{
    const long before = EventsCounted();
    com::RunPostedTasks();
    return static_cast<int>(EventsCounted() - before);
}

int WaitForEvents(std::chrono::milliseconds timeout)
{
    const long before = EventsCounted();
    // (Capped at a few years so that the deadline cannot overflow.)
    timeout = std::min(timeout, std::chrono::milliseconds(std::int64_t{1} << 36));
    const auto end = std::chrono::steady_clock::now() + timeout;
    const int fd = com::PendingTasksFd();
    // Without a descriptor (the system refused the eventfd) the queue is
    // looked at every few milliseconds instead.
    const int slice = fd < 0 ? 5 : -1;
    // Tasks that only move the queue along deliver no event: wait again
    // until an event went out or the time is up.
    for (;;) {
        int wait = -1;
        if (timeout.count() >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30)) : 0;
        }
        if (slice > 0) {
            wait = wait < 0 ? slice : std::min(wait, slice);
        }
        pollfd p{fd, POLLIN, 0};
        int n = ::poll(&p, 1, wait);
        if (slice > 0 && n == 0) {
            n = 1;  // look at the queue anyway
            if (timeout.count() >= 0 && std::chrono::steady_clock::now() >= end) {
                n = 0;
            }
        }
        if (n < 0 && errno == EINTR) {
            return static_cast<int>(EventsCounted() - before);
        }
        com::RunPostedTasks();
        const int delivered = static_cast<int>(EventsCounted() - before);
        if (delivered > 0 || n <= 0) {
            return delivered;
        }
    }
}

}  // namespace strivo::msr
