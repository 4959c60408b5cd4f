// Ctrl+C and SIGTERM turned into something poll(2) can wait for: the
// handler only writes one byte into a pipe (the self-pipe) and records the
// signal, so the main loop stops at its next wake-up and cleans up on its
// one path, never inside the handler. SIGPIPE is ignored while the object
// lives, so a closed output is a write error the loop sees, not a sudden
// end that leaves the reader claimed.
#pragma once

#include <csignal>

namespace swipe {

class StopSignals {
public:
    // Installs the handlers; ok() is false when the pipe or a handler could
    // not be set up, or another StopSignals lives already.
    StopSignals();
    // Puts back the handlers that were there before.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool ok() const { return ok_; }
    // Readable once a stop signal has come.
    int fd() const;
    // The first stop signal that came (SIGINT or SIGTERM), or 0.
    int Received() const;

private:
    bool ok_ = false;
    bool owner_ = false;  // this object made the pipe (one at a time)
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    struct sigaction oldPipe_ {};
};

}  // namespace swipe
