// Runs the main console window as the application does (modally, on the
// stand-in control) and drives it as an operator: the first modal shown is
// the main window, handed to the test's body; every further modal (message
// boxes, dialogs, the file dialog, menus) is answered by the next step.
//
// Everything that happens is written to one transcript, in order: the calls
// on the control and the events fired (by the stand-in), each report line,
// each modal shown (with its texts, before the operator answers it), the
// refresh timer's starts and stops and its ticks.
#pragma once

#include "console/window/msr_test_dlg.h"
#include "dialogkit/operator.h"
#include "support/operator_script.h"
#include "support/stand_in_msr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace consoletest {

using Step = testsupport::Step;
using Lines = std::vector<std::string>;

// The report with each entry's "HH:MM:SS" time replaced by "T", after
// checking that every stamp has that form.
std::string Normalize(const std::string& report);

// The property reads of one RefreshAllPages, in order, as transcript lines:
// the Description, Control and Track Control pages, then the Track Data and
// Parsed Data pages. The transcript shows them as the one line "refresh".
const Lines& RefreshReads();

// The transcript line of a modal: "box: <text>" for a message box captioned
// with the program's name; "dialog \"<caption>\": ..." with every control's
// text in template order ("[OK]" for a push button, "(*)" before a radio
// button shown selected, "( )" before the others, quotes around static
// text); "file dialog: ..." with the initial name, default extension and
// filter as "description|patterns"; "menu: ..." with the items.
std::string DescribeModal(ui::ModalView& view);

// The main window with its timer ticks written to the transcript.
class WatchedConsole final : public CMsrTestDlg {
public:
    using CMsrTestDlg::CMsrTestDlg;
    std::function<void(int)> onTick;
    std::function<void(int)> afterTick;
    void OnTimer(int timerId) override;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a new main window; body runs inside its modal loop and the window
    // is ended after it (unless body ended it). answers take the nested
    // modals in order, each written to the transcript before it acts; a
    // modal with no answer left fails the test. Returns DoModal's result.
    int Run(const std::function<void(CMsrTestDlg&)>& body, std::vector<Step> answers = {});

    // A fresh stand-in script: nothing scripted, nothing recorded. For the
    // next Run (the running window keeps the control it was created with).
    void ResetControl();

    // The transcript so far. Every full page refresh is the one line
    // "refresh". Unless ticks are asked for, each timer tick is left out with
    // everything it caused, so that a slow machine cannot add lines to a
    // command's transcript.
    enum class Ticks { Drop, Keep };
    Lines Transcript(Ticks ticks = Ticks::Drop);
    void ClearTranscript();

    // The normalized report of the running window.
    std::string Report() const;

    // A step answering a message box: checks its text (and that it is
    // captioned with the program's name), then presses OK.
    Step Box(const std::string& text);

    std::shared_ptr<testsupport::StandInScript> script;
    CMsrTestDlg* dlg = nullptr;  // the running window

private:
    void Watch(const CMsrTestDlg& window);
    void ReportChanged(const CMsrTestDlg& window);

    std::string lastReport_;
    bool timerRunning_ = false;
    int timerPeriod_ = 0;
    // Transcript lines [first, last) written by each timer tick.
    std::vector<std::pair<std::size_t, std::size_t>> ticks_;
};

// A step that checks a template dialog's ID and acts on it.
Step DialogStep(int templateId, std::function<void(ui::ModalView&)> act);

// One scripted answer of a method: its return value and what ResultCode
// reads after it.
struct MethodAnswer {
    std::int32_t dispid;
    std::int32_t returned;
    std::int32_t resultCode;
};
// The method returns rc; ResultCode afterwards holds a code of the other
// outcome. And the other way round.
MethodAnswer Returns(std::int32_t dispid, std::int32_t rc);
MethodAnswer ResultCodeOf(std::int32_t dispid, std::int32_t rc);
void Apply(testsupport::StandInScript& script, const std::vector<MethodAnswer>& answers);

}  // namespace consoletest
