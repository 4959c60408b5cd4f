// The operator at a terminal: each swipe asked for with the card and where
// the run stands, a progress bar, and each swipe's outcome per track. In an
// unattended run only the progress shows. Writes to one descriptor
// (stderr), so that the reports on stdout stay clean. Say may be called
// from any thread (the library's messages come from its device threads).
#pragma once

#include "strivo-qualify/qualify_run.h"

#include <mutex>

namespace qualify {

class TerminalOperator final : public Operator {
public:
    // fd: where to write; live: a terminal (the progress bar is redrawn in
    // place) rather than a file or pipe (a line now and then).
    TerminalOperator(int fd, bool live, bool attended) : fd_(fd), live_(live), attended_(attended) {}

    void Ask(const Plan& plan, std::size_t card, int swipe, int done, int total) override;
    void Told(const Plan& plan, const SwipeRecord& record, int done, int total) override;
    void Say(const std::string& text) override;

    // "[##########..........]  50/100"
    static std::string ProgressBar(int done, int total, int width = 30);
    // "track 1 good, track 2 failed (OPOS_EMSR_PARITY)"
    static std::string Outcome(const SwipeRecord& record);

private:
    void Write(const std::string& text);

    std::mutex mutex_;  // one line at a time, and barShown_
    int fd_;
    bool live_;
    bool attended_;
    bool barShown_ = false;
    int lastTenth_ = -1;
};

}  // namespace qualify
