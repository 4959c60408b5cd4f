// strivo-qualify: qualifies a magnetic stripe reader with a plan and gives a
// verdict (qualify_program.h).
#include "strivo-qualify/qualify_program.h"
#include "strivo-swipe/stop_signals.h"

#include <unistd.h>

int main(int argc, char** argv)
{
    const swipe::StopSignals stop;
    qualify::ProgramIo io;
    io.stopFd = stop.ok() ? stop.fd() : -1;
    io.live = ::isatty(2) == 1;
    return qualify::Main(std::vector<std::string>(argv + 1, argv + argc), io, STRIVO_VERSION);
}
