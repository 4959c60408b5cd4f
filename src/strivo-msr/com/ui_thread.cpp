// The hand-off of device-thread work to the user-interface thread.
#include "strivo/com/ui_thread.h"

#include "log/library_log.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include <sys/eventfd.h>
#include <unistd.h>

namespace com {

namespace {

std::mutex g_mutex;
Poster g_poster;
std::deque<Task> g_queue;
int g_fd = -1;
bool g_fdTried = false;

// Under g_mutex: the queue has work; wake whoever waits on the descriptor.
void Signal()
{
    if (g_fd >= 0) {
        const std::uint64_t one = 1;
        // Fails only when the counter is at its limit: readable anyway.
        [[maybe_unused]] const ssize_t n = ::write(g_fd, &one, sizeof one);
    }
}

// Under g_mutex: the queue is empty; the descriptor stops being readable.
void Unsignal()
{
    if (g_fd >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_fd, &count, sizeof count);
    }
}

}  // namespace

void SetUiThreadPoster(Poster poster)
{
    std::lock_guard lock(g_mutex);
    g_poster = std::move(poster);
}

void PostToUiThread(Task task)
{
    Poster poster;
    {
        std::lock_guard lock(g_mutex);
        if (!g_poster) {
            if (g_queue.empty()) {
                Signal();
            }
            g_queue.push_back(std::move(task));
            return;
        }
        poster = g_poster;
    }
    poster(std::move(task));
}

int RunPostedTasks()
{
    int ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(g_mutex);
            if (g_queue.empty()) {
                Unsignal();
                return ran;
            }
            task = std::move(g_queue.front());
            g_queue.pop_front();
        }
        if (task) {
            task();
        }
        ++ran;
    }
}

int PendingTasksFd()
{
    std::string failure;
    int fd = -1;
    {
        std::lock_guard lock(g_mutex);
        if (!g_fdTried) {
            g_fdTried = true;
            g_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (g_fd < 0) {
                failure = std::string("eventfd: ") + std::strerror(errno);
            } else if (!g_queue.empty()) {
                Signal();
            }
        }
        fd = g_fd;
    }
    // Said without the queue's lock: a log sink may post to this queue.
    if (!failure.empty()) {
        strivo::msr::Log(strivo::msr::LogLevel::Error, "strivo", "", failure);
    }
    return fd;
}

}  // namespace com
