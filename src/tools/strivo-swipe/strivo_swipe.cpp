// strivo-swipe: opens, claims and enables a magnetic stripe reader and
// prints each of its events as one JSON line, until Ctrl+C, SIGTERM or
// --count events. See swipe_session.h for the work, swipe_options.h for
// the command line and event_lines.h for the lines.
#include "strivo-swipe/stop_signals.h"
#include "strivo-swipe/swipe_options.h"
#include "strivo-swipe/swipe_session.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const swipe::ParsedOptions parsed = swipe::ParseOptions(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "strivo-swipe: %s\nTry \"strivo-swipe --help\".\n", parsed.error.c_str());
        return swipe::kExitUsage;
    }
    if (parsed.options.help) {
        std::fputs(swipe::HelpText().data(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("strivo-swipe (Strivo) %s\n", STRIVO_VERSION);
        return 0;
    }
    swipe::StopSignals stop;
    if (!stop.ok()) {
        std::fprintf(stderr, "strivo-swipe: cannot set up the handling of Ctrl+C\n");
        return swipe::kExitDevice;
    }
    swipe::SessionIo io;
    io.stopFd = stop.fd();
    io.stopExitCode = [&stop] { return 128 + stop.Received(); };
    return swipe::RunSession(parsed.options, strivo::msr::DeviceSource::DefaultStore(), io);
}
