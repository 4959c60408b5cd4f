// A qualification run: the reader opened, claimed and enabled through the
// library with the plan's properties, each card of the deck swiped as many
// times as the plan says, each swipe's tracks compared with the deck, and
// the rules judged. In an attended run an operator swipes each card when
// asked; the simulated reader is swiped by the runner itself (with its
// failure settings this makes a repeatable unattended run), and any other
// reader in an unattended run (a replayed capture, say) is read as it sends,
// its swipes taken in the deck's order.
#pragma once

#include "strivo-qualify/plan.h"
#include "strivo-qualify/read_rates.h"
#include "strivo/msr/reader.h"

#include <chrono>
#include <string>
#include <vector>

namespace qualify {

// Exit codes.
inline constexpr int kExitPass = 0;
inline constexpr int kExitFail = 1;
inline constexpr int kExitUsage = 2;     // a bad plan or command line, or a property the reader refuses
inline constexpr int kExitNoReader = 3;  // the reader cannot be opened, claimed or enabled
inline constexpr int kExitInterrupted = 130;

// The person at the reader (or nobody, in an unattended run).
class Operator {
public:
    virtual ~Operator() = default;
    // Asks for the next swipe: card (index into the deck), its swipe number,
    // and how far the run is (done of total swipes).
    virtual void Ask(const Plan& plan, std::size_t card, int swipe, int done, int total) = 0;
    // Tells how a swipe came out.
    virtual void Told(const Plan& plan, const SwipeRecord& record, int done, int total) = 0;
    // A message (what the runner does, why it stops).
    virtual void Say(const std::string& text) = 0;
};

struct RunIo {
    Operator* op = nullptr;
    int stopFd = -1;   // readable: stop the run (Ctrl+C)
    int inputFd = -1;  // attended runs: a line typed here records a swipe that gave nothing
};

struct RunResult {
    int exitCode = kExitPass;
    bool complete = false;
    bool runnerSwipes = false;  // the runner swiped the simulated reader itself
    std::vector<SwipeRecord> swipes;
    Summary summary;
    std::string readerDescription;  // the service and the physical device, as the reader tells them
    // The reader's device statistics at the end of the run (name, count),
    // where it reports them.
    std::vector<std::pair<std::string, std::uint64_t>> statistics;
    std::chrono::system_clock::time_point started;
    std::chrono::system_clock::time_point ended;
};

// Runs the plan on the reader the source gives. The exit code is
// kExitNoReader or kExitUsage when the run could not start (with the reason
// said to the operator), kExitInterrupted when stopped (a partial result),
// else kExitPass or kExitFail by the verdict.
RunResult Run(const Plan& plan, const strivo::msr::DeviceSource& source, const RunIo& io);

// Compares what was read with the deck card expected; the record's
// outcomes, and whether it reads as another card of the deck instead.
// readTracks: tracks 1..3 as read; codes: each track's OPOS error (0 none);
// cardError: the error when errors are reported by card (0 none).
SwipeRecord Classify(const Plan& plan, std::size_t expected, const std::array<std::string, 3>& readTracks,
                     const std::array<std::int32_t, 3>& codes, std::int32_t cardError);

}  // namespace qualify
