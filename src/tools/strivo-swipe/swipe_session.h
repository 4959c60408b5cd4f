// strivo-swipe's work on one reader: open, claim and enable it with the
// options' properties, print each event as a JSON line (event_lines.h), and
// on stop or after --count events disable, release and close it.
//
// The loop waits with poll(2) on the library's event descriptor and on a
// stop descriptor (the self-pipe of the stop signals), so a signal is acted
// on at once and always through the same clean-up.
#pragma once

#include "strivo-swipe/swipe_options.h"
#include "strivo/msr/reader.h"

#include <functional>

namespace swipe {

// Exit codes besides 0 and a signal's 128 + number.
inline constexpr int kExitDevice = 1;  // cannot open, claim or enable; cannot write
inline constexpr int kExitUsage = 2;   // a bad command line or a value the reader refuses

struct SessionIo {
    int outFd = 1;    // the JSON lines
    int errFd = 2;    // messages, and "reading NAME" once the reader is enabled
    int stopFd = -1;  // readable: stop (-1: none)
    // The exit code after a stop through stopFd.
    std::function<int()> stopExitCode = [] { return 0; };
};

// Runs the session and returns the exit code.
int RunSession(const Options& options, const strivo::msr::DeviceSource& source, const SessionIo& io);

}  // namespace swipe
