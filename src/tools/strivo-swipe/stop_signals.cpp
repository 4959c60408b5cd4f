#include "strivo-swipe/stop_signals.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace swipe {

namespace {

// One process has one set of handlers, so the pipe and the flag are the
// process's too.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnStopSignal(int sig)
{
    const int saved = errno;
    if (g_signal == 0) {
        g_signal = sig;
    }
    const char byte = 1;
    // The pipe does not block: once it holds a byte, more are not needed.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals()
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    owner_ = true;
    g_signal = 0;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocking call returns with EINTR
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ok_ = ::sigaction(SIGINT, &sa, &oldInt_) == 0 && ::sigaction(SIGTERM, &sa, &oldTerm_) == 0 &&
          ::sigaction(SIGPIPE, &ignore, &oldPipe_) == 0;
}

StopSignals::~StopSignals()
{
    if (!owner_) {
        return;
    }
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGPIPE, &oldPipe_, nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int StopSignals::fd() const { return g_pipe[0]; }

int StopSignals::Received() const { return g_signal; }

}  // namespace swipe
