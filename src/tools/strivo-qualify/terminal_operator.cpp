/*
 * Shows the operator's prompts, each swipe's outcome and a progress bar on one descriptor. On a
 * terminal (live), the bar is redrawn in place with a carriage return and tracked in barShown_.
 * Ask and Told erase a drawn bar before writing their own line, and Say ends it with a newline.
 * When not live, a bar line is written each time progress reaches a new tenth. A mutex serialises
 * the public calls, so lines from different threads do not interleave and barShown_ stays
 * consistent.
 */
#include "strivo-qualify/terminal_operator.h"

#include "strivo/msr/reader.h"

#include <unistd.h>

namespace qualify {

// Loops because write may accept only part of the text. A zero or negative result ends the write
// silently.
void TerminalOperator::Write(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;  // a closed terminal does not stop the run
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string TerminalOperator::ProgressBar(int done, int total, int width)
{
    // For example, 50 of 100 with width 30 fills 15 '#'. A total of 0 shows a full bar.
    const int filled = total > 0 ? done * width / total : width;
    std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(width - filled), '.') + "] ";
    const std::string count = std::to_string(done) + "/" + std::to_string(total);
    // Right-aligns the count to the width of "total/total": for a total of 100, "5/100" gets two
    // spaces of padding.
    const std::string pad(std::to_string(total).size() * 2 + 1 - count.size(), ' ');
    return bar + pad + count;
}

std::string TerminalOperator::Outcome(const SwipeRecord& record)
{
    std::string out;
    for (std::size_t t = 0; t < 3; ++t) {
        if (record.tracks[t] == TrackOutcome::NotChecked) {
            continue;
        }
        out += (out.empty() ? "" : ", ") + std::string("track ") + std::to_string(t + 1) + " " +
               OutcomeName(record.tracks[t]);
        if (record.codes[t] != 0) {
            const std::int32_t c = record.codes[t];
            out += " (" + (c >= 200 ? strivo::msr::TrackErrorName(c) : strivo::msr::ResultCodeName(c)) + ")";
        }
    }
    return out;
}

void TerminalOperator::Ask(const Plan& plan, std::size_t card, int swipe, int done, int total)
{
    const std::lock_guard lock(mutex_);
    const std::string line = "card " + std::to_string(card + 1) + " of " + std::to_string(plan.deck.size()) + ", '" +
                             plan.deck[card].label + "', swipe " + std::to_string(swipe) + " of " +
                             std::to_string(plan.swipesPerCard) + ": swipe the card (Enter if the reader gave nothing)";
    // "\r\033[K" returns to column 0 and erases the line, so a drawn bar is replaced by the
    // prompt.
    Write((live_ && barShown_ ? "\r\033[K" : "") + ProgressBar(done, total) + "  " + line + "\n");
    barShown_ = false;
}

void TerminalOperator::Told(const Plan& /*plan*/, const SwipeRecord& record, int done, int total)
{
    const std::lock_guard lock(mutex_);
    const bool bad = !record.Passed();
    // Attended runs show every outcome; unattended runs show only swipes that did not pass.
    if (attended_ || bad) {
        std::string line = record.unexplained ? "  not counted: " + record.note : "  " + Outcome(record);
        if (bad && !record.reason.empty()) {
            line += ": " + record.reason;
        }
        Write((live_ && barShown_ ? "\r\033[K" : "") + line + "\n");
        barShown_ = false;
    }
    // Attended runs show no progress bar, since each swipe's prompt already carries it.
    if (attended_) {
        return;
    }
    if (live_) {
        Write("\r" + ProgressBar(done, total));
        barShown_ = true;
        // At the last swipe the bar is ended with a newline, so it stays on screen and later
        // output starts on a fresh line.
        if (done == total) {
            Write("\n");
            barShown_ = false;
        }
    } else if (const int tenth = total > 0 ? done * 10 / total : 10; tenth != lastTenth_) {
        lastTenth_ = tenth;
        Write(ProgressBar(done, total) + "\n");
    }
}

void TerminalOperator::Say(const std::string& text)
{
    const std::lock_guard lock(mutex_);
    // Say moves past a drawn bar with a newline rather than erasing it, so the progress stays
    // visible above the message.
    Write((live_ && barShown_ ? "\n" : "") + std::string("strivo-qualify: ") + text + "\n");
    barShown_ = false;
}

}  // namespace qualify
