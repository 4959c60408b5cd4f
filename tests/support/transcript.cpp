// The ordered record of a test (see transcript.h).
#include "support/transcript.h"

#include <utility>

namespace testsupport {

void Transcript::Add(std::string line)
{
    Watch();
    lines_.push_back(std::move(line));
}

void Transcript::SetWatcher(std::function<void()> watcher) { watcher_ = std::move(watcher); }

void Transcript::Sync() { Watch(); }

void Transcript::Watch()
{
    // Lines the watcher adds itself go straight in.
    if (watching_ || !watcher_) {
        return;
    }
    watching_ = true;
    // A copy, so that the watcher may replace itself.
    const auto watcher = watcher_;
    watcher();
    watching_ = false;
}

}  // namespace testsupport
