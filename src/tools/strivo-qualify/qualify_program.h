// strivo-qualify as a whole: the command line (getopt_long), the plan, the
// run, the summary on stdout and the report files. The entry point only
// calls Main, so that tests run the program in their own process too.
#pragma once

#include <string>
#include <vector>

namespace qualify {

struct ProgramIo {
    int outFd = 1;      // the summary
    int errFd = 2;      // the operator's terminal: prompts, progress, messages
    int inFd = 0;       // attended runs: Enter records a swipe that gave nothing
    int stopFd = -1;    // readable: stop (the self-pipe of Ctrl+C and SIGTERM)
    bool live = false;  // errFd is a terminal
};

// Runs the program with its arguments (without the program name); returns
// the exit code (qualify_run.h).
int Main(const std::vector<std::string>& args, const ProgramIo& io, const std::string& version);

}  // namespace qualify
