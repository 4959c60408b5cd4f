// One record, in order, of everything a test watches happen: the calls the
// stand-in control receives, the events fired into the container, and
// whatever a test session adds itself (report lines, modal boxes, timer
// starts and stops). A wrong order, a missing step or a changed text shows
// as a difference between two lists of lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class Transcript {
public:
    // Appends one line. The watcher runs first, so that a state change it
    // notices (a timer started since the last line) is written before the
    // line that follows the change.
    void Add(std::string line);
    // A check run before every line is added and by Sync; it may add lines
    // itself (they do not run the watcher again). Replaces any earlier one.
    void SetWatcher(std::function<void()> watcher);
    // Runs the watcher without adding a line: call it before reading the
    // lines so that a change after the last line is not missed.
    void Sync();

    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    void Watch();
    std::vector<std::string> lines_;
    std::function<void()> watcher_;
    bool watching_ = false;
};

}  // namespace testsupport
