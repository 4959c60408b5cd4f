#!/usr/bin/env python3
"""Checks that the console's tests catch faults.

Applies each change of the list below, one at a time, to a scratch copy of
the tree, rebuilds the console's main-window test program, runs it and
prints whether a test caught the change. Exits non-zero when a change was
not caught, or when one no longer applies or no longer builds (its source
has moved on: fix the list).

    scripts/mutants.py             every change
    scripts/mutants.py 4a 7b       only these
    scripts/mutants.py --list      print the list
    scripts/mutants.py --check     only check that every change still applies
                                   to the tree (fast; the test MutantsApply)

A change is found in its file by its tokens, not by its layout: blanks and
line breaks between tokens may differ from the list (the tree can be
re-formatted), but the text inside string literals must be the same. Each
change's old text must be found exactly once.

A developer's tool, not part of scripts/test.sh or CI: the full run takes a
few minutes. The scratch copy and its build live in build/mutants
(MUTANTS_DIR moves them); the first run builds the whole test program once.
Logs: build/mutants/logs.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.environ.get("MUTANTS_DIR", os.path.join(ROOT, "build", "mutants"))
TREE = os.path.join(WORK, "tree")
# Two levels below the tree, as build/test is, so that a compiler cache
# keyed on relative paths reuses the normal build's objects.
BUILD = os.path.join(TREE, "build", "mutants")
LOGS = os.path.join(WORK, "logs")
TARGET = "test_window"
RUN_TIMEOUT_S = 600


@dataclass
class Edit:
    old: str  # the code as it stands in the tree
    new: str  # what the change makes of it


@dataclass
class Mutant:
    id: str
    what: str
    path: str  # relative to the top of the tree
    edits: list


MUTANTS = [
Mutant('1', 'Release: message box after the "Failed!" line', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
        Message("Could not Release the exclusive right of the device. Some error occurs! ");
        WriteReport("Release", "Failed!");
""",
         new=r"""
        WriteReport("Release", "Failed!");
        Message("Could not Release the exclusive right of the device. Some error occurs! ");
""")]),
Mutant('2a', 'Close failure: page refresh removed', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
        Message("Could not close the device. Some error occurs!");
        RefreshAllPages();
""",
         new=r"""
        Message("Could not close the device. Some error occurs!");
""")]),
Mutant('2b', 'Close failure: page refresh before the message box', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
        Message("Could not close the device. Some error occurs!");
        RefreshAllPages();
""",
         new=r"""
        RefreshAllPages();
        Message("Could not close the device. Some error occurs!");
""")]),
Mutant('3a', 'Release: page refresh deleted', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    const std::int32_t rc = m_msr.ReleaseDevice();
    RefreshAllPages();
""",
         new=r"""
    const std::int32_t rc = m_msr.ReleaseDevice();
""")]),
Mutant('3b', 'ClearInput: page refresh deleted', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    const std::int32_t rc = m_msr.ClearInput();
    RefreshAllPages();
""",
         new=r"""
    const std::int32_t rc = m_msr.ClearInput();
""")]),
Mutant('3c', 'CheckHealth: page refresh deleted', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    const std::int32_t rc = m_msr.CheckHealth(dlg.m_nLevel);
    RefreshAllPages();
""",
         new=r"""
    const std::int32_t rc = m_msr.CheckHealth(dlg.m_nLevel);
""")]),
Mutant('4a', "Open: takes Open's return value instead of ResultCode", 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    m_msr.Open(kDeviceName);
    const std::int32_t rc = m_msr.GetResultCode();
""",
         new=r"""
    const std::int32_t rc = m_msr.Open(kDeviceName);
""")]),
Mutant('4b', 'Release: reads ResultCode instead of its return value', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    const std::int32_t rc = m_msr.ReleaseDevice();
""",
         new=r"""
    m_msr.ReleaseDevice();
    const std::int32_t rc = m_msr.GetResultCode();
""")]),
Mutant('5', 'refresh timer period 100 ms instead of 1000', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
        SetTimer(kRefreshTimerId, kRefreshPeriodMs);
""",
         new=r"""
        SetTimer(kRefreshTimerId, 100);
""")]),
Mutant('6', 'Close: DeviceEnabled := FALSE after the Release', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    m_msr.SetDeviceEnabled(false);
    WriteReport("Close", "Set DeviceEnabled to FALSE;");
    WriteReport("Close", "Release...");
    if (m_bClaimed == 1) {
        OnReleaseDevice();
    }
""",
         new=r"""
    WriteReport("Close", "Set DeviceEnabled to FALSE;");
    WriteReport("Close", "Release...");
    if (m_bClaimed == 1) {
        OnReleaseDevice();
    }
    m_msr.SetDeviceEnabled(false);
""")]),
Mutant('7a', 'ErrorEvent: DataEventEnabled put after the ErrorReportingType read', 'src/console/window/events.cpp', [
    Edit(old=r"""
    m_msr.SetDataEventEnabled(true);
    const std::int32_t reportingType = m_msr.GetErrorReportingType();
""",
         new=r"""
    const std::int32_t reportingType = m_msr.GetErrorReportingType();
    m_msr.SetDataEventEnabled(true);
""")]),
Mutant('7b', 'ErrorEvent, card report: page refresh after the dialog', 'src/console/window/events.cpp', [
    Edit(old=r"""
    if (reportingType == MSR_ERT_CARD) {
        RefreshAllPages();
""",
         new=r"""
    if (reportingType == MSR_ERT_CARD) {
"""),
    Edit(old=r"""
        dlg.DoModal();
        if (pErrorResponse != nullptr) {
            *pErrorResponse = dlg.m_nResponse;
        }
        WriteReport("OnMsrErrorEvent", text.c_str());
""",
         new=r"""
        dlg.DoModal();
        RefreshAllPages();
        if (pErrorResponse != nullptr) {
            *pErrorResponse = dlg.m_nResponse;
        }
        WriteReport("OnMsrErrorEvent", text.c_str());
""")]),
Mutant('7c', 'ErrorEvent, track report: page refresh after the dialog', 'src/console/window/events.cpp', [
    Edit(old=r"""
    if (reportingType == MSR_ERT_TRACK) {
        RefreshAllPages();
""",
         new=r"""
    if (reportingType == MSR_ERT_TRACK) {
"""),
    Edit(old=r"""
        dlg.DoModal();
        if (pErrorResponse != nullptr) {
            *pErrorResponse = dlg.m_nResponse;
        }
        const char* response
""",
         new=r"""
        dlg.DoModal();
        RefreshAllPages();
        if (pErrorResponse != nullptr) {
            *pErrorResponse = dlg.m_nResponse;
        }
        const char* response
""")]),
Mutant('8a', 'DataEvent: report line before the page refresh', 'src/console/window/events.cpp', [
    Edit(old=r"""
    RefreshAllPages();
    WriteReport("OnMsrDataEvent", "DataEvent is received.");
""",
         new=r"""
    WriteReport("OnMsrDataEvent", "DataEvent is received.");
    RefreshAllPages();
""")]),
Mutant('8b', 'setters: report line before the page refresh', 'src/console/window/setters.cpp', [
    Edit(old=r"""
    if (rc != OPOS_E_CLOSED) {
        RefreshAllPages();
    }
    WriteResult(name, rc, 0);
""",
         new=r"""
    WriteResult(name, rc, 0);
    if (rc != OPOS_E_CLOSED) {
        RefreshAllPages();
    }
""")]),
Mutant('9', 'Close success: ShowState and ShowDataEventEnabled swapped', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
        page->ShowState();
        page->ShowDataEventEnabled();
""",
         new=r"""
        page->ShowDataEventEnabled();
        page->ShowState();
""")]),
Mutant('10a', 'Check Health Level prompt: double blanks removed', 'src/console/res/dialogs_health.cpp', [
    Edit(old=r"""
"Please select the level of  the  CheckHealth Level:"
""",
         new=r"""
"Please select the level of the CheckHealth Level:"
""")]),
Mutant('10b', 'Error Response prompt: double blanks removed', 'src/console/res/dialogs_error.cpp', [
    Edit(old=r"""
"There is some error. Please  select  from the following to continue:"
""",
         new=r"""
"There is some error. Please select from the following to continue:"
""")]),
Mutant('10c', 'Error Response: "Continue input" for "Continue Input"', 'src/console/res/dialogs_error.cpp', [
    Edit(old=r"""
{IDC_RESPONSE_CONTINUE, "Continue Input"}
""",
         new=r"""
{IDC_RESPONSE_CONTINUE, "Continue input"}
""")]),
Mutant('11', 'refresh timer stopped while a console message box is up', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    ui::MessageBox(this, text, ui::MB_OK);
""",
         new=r"""
    const bool ticking = HasTimer(kRefreshTimerId);
    KillTimer(kRefreshTimerId);
    ui::MessageBox(this, text, ui::MB_OK);
    if (ticking) {
        SetTimer(kRefreshTimerId, kRefreshPeriodMs);
    }
""")]),
Mutant('12', 'save dialog: initial name other than "Strivo"', 'src/console/window/report.cpp', [
    Edit(old=r"""
    options.initialName = "Strivo";
""",
         new=r"""
    options.initialName = "Report";
""")]),
Mutant('13a', 'save dialog: filter description changed', 'src/console/window/report.cpp', [
    Edit(old=r"""
    options.filter = "Text file(*.txt)|*.txt";
""",
         new=r"""
    options.filter = "Text files(*.txt)|*.txt";
""")]),
Mutant('13b', 'save dialog: filter pattern changed', 'src/console/window/report.cpp', [
    Edit(old=r"""
    options.filter = "Text file(*.txt)|*.txt";
""",
         new=r"""
    options.filter = "Text file(*.txt)|*.*";
""")]),
Mutant('13c', 'save dialog: default extension changed', 'src/console/window/report.cpp', [
    Edit(old=r"""
    options.defaultExt = "txt";
""",
         new=r"""
    options.defaultExt = "text";
""")]),
Mutant('14a', 'report box not read-only', 'src/console/res/main_dialog_res.cpp', [
    Edit(old=r"""
report.style = ui::CS_MultiLine | ui::CS_ReadOnly | ui::CS_VScroll |
""",
         new=r"""
report.style = ui::CS_MultiLine | ui::CS_VScroll |
""")]),
Mutant('14b', 'report box does not scroll itself vertically', 'src/console/res/main_dialog_res.cpp', [
    Edit(old=r"""
ui::CS_VScroll | ui::CS_AutoVScroll |
""",
         new=r"""
ui::CS_VScroll |
""")]),
Mutant('15a', "Track Data page: track 2 read before track 1's discretionary data", 'src/console/pages/tab_page_track_data.cpp', [
    Edit(old=r"""
    SetDlgItemText(ids::IDC_TRACK1_DISCRETIONARY_DATA, msr.GetTrack1DiscretionaryData().c_str());
    SetDlgItemText(ids::IDC_TRACK2_DATA, msr.GetTrack2Data().c_str());
""",
         new=r"""
    SetDlgItemText(ids::IDC_TRACK2_DATA, msr.GetTrack2Data().c_str());
    SetDlgItemText(ids::IDC_TRACK1_DISCRETIONARY_DATA, msr.GetTrack1DiscretionaryData().c_str());
""")]),
Mutant('15b', 'Parsed Data page: title read before surname', 'src/console/pages/tab_page_parsed_data.cpp', [
    Edit(old=r"""
    SetDlgItemText(ids::IDC_SURNAME, msr.GetSurname().c_str());
    SetDlgItemText(ids::IDC_TITLE, msr.GetTitle().c_str());
""",
         new=r"""
    SetDlgItemText(ids::IDC_TITLE, msr.GetTitle().c_str());
    SetDlgItemText(ids::IDC_SURNAME, msr.GetSurname().c_str());
""")]),
Mutant('16', "start-up: control version written to the service version's field", 'src/console/pages/tab_page_description.cpp', [
    Edit(old=r"""
SetDlgItemText(ids::IDC_CONTROL_VERSION, std::to_string(m_pMain->m_msr.GetDeviceControlVersion()));
""",
         new=r"""
SetDlgItemText(ids::IDC_SERVICE_VERSION, std::to_string(m_pMain->m_msr.GetDeviceControlVersion()));
""")]),
Mutant('17a', 'minimised icon not centred', 'src/console/window/msr_test_dlg.cpp', [
    Edit(old=r"""
    const int y = (ClientHeight() - size + 1) / 2;
""",
         new=r"""
    const int y = (ClientHeight() - size + 1) / 3;
""")]),
Mutant('17b', 'icon drawn also when not minimised', 'src/console/window/msr_test_dlg.cpp', [
    Edit(old=r"""
    if (!IsIconic()) {
        return;
    }
    const int size
""",
         new=r"""
    const int size
""")]),
Mutant('18', 'Claim: page refresh deleted', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    const std::int32_t rc = m_msr.GetResultCode();
    RefreshAllPages();
    if (rc != OPOS_SUCCESS) {
""",
         new=r"""
    const std::int32_t rc = m_msr.GetResultCode();
    if (rc != OPOS_SUCCESS) {
""")]),
Mutant('19', "Claim: takes ClaimDevice's return value instead of ResultCode", 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    m_msr.ClaimDevice(1000);
    const std::int32_t rc = m_msr.GetResultCode();
""",
         new=r"""
    const std::int32_t rc = m_msr.ClaimDevice(1000);
""")]),
Mutant('20', 'CheckHealth: reads ResultCode instead of its return value', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    const std::int32_t rc = m_msr.CheckHealth(dlg.m_nLevel);
""",
         new=r"""
    m_msr.CheckHealth(dlg.m_nLevel);
    const std::int32_t rc = m_msr.GetResultCode();
""")]),
Mutant('21', 'Close: reads ResultCode instead of its return value', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    const std::int32_t rc = m_msr.Close();
""",
         new=r"""
    m_msr.Close();
    const std::int32_t rc = m_msr.GetResultCode();
""")]),
Mutant('22', 'ClearInput: reads ResultCode instead of its return value', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    const std::int32_t rc = m_msr.ClearInput();
""",
         new=r"""
    m_msr.ClearInput();
    const std::int32_t rc = m_msr.GetResultCode();
""")]),
Mutant('23', 'Open: DataEventEnabled put before the tracks are set up', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
        if (CTabPageTrackControl* page = PageTrackControl()) {
            page->SetupTracksToRead();
        }
        m_msr.SetDataEventEnabled(true);
""",
         new=r"""
        m_msr.SetDataEventEnabled(true);
        if (CTabPageTrackControl* page = PageTrackControl()) {
            page->SetupTracksToRead();
        }
""")]),
Mutant('24', 'Open: refresh timer started after the "Open" line', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
        SetTimer(kRefreshTimerId, kRefreshPeriodMs);
""",
         new=r"""

"""),
    Edit(old=r"""
        WriteReport("Open", "Succeeded!");
""",
         new=r"""
        WriteReport("Open", "Succeeded!");
        SetTimer(kRefreshTimerId, kRefreshPeriodMs);
""")]),
Mutant('25', 'Close success: refresh timer left running', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    KillTimer(kRefreshTimerId);
""",
         new=r"""

""")]),
Mutant('26', 'setters: pages refreshed also on 101', 'src/console/window/setters.cpp', [
    Edit(old=r"""
    if (rc != OPOS_E_CLOSED) {
""",
         new=r"""
    if (rc != OPOS_E_CLOSED || rc == OPOS_E_CLOSED) {
""")]),
Mutant('27', 'StatusUpdateEvent: report line before the page refresh', 'src/console/window/events.cpp', [
    Edit(old=r"""
    RefreshAllPages();
    if (const char* name = StatusUpdateName(data)) {
""",
         new=r"""
    if (const char* name = StatusUpdateName(data)) {
"""),
    Edit(old=r"""
        WriteReport("OnMsrStatusUpdateEvent", text.c_str());
    }
""",
         new=r"""
        WriteReport("OnMsrStatusUpdateEvent", text.c_str());
    }
    RefreshAllPages();
""")]),
Mutant('28', 'ErrorEvent, track report: first line after the dialog', 'src/console/window/events.cpp', [
    Edit(old=r"""
        WriteReport("OnMsrErrorEvent", first.c_str());

""",
         new=r"""

"""),
    Edit(old=r"""
        CErrorResponseDlg dlg(this);
        dlg.DoModal();
        if (pErrorResponse != nullptr) {
            *pErrorResponse = dlg.m_nResponse;
        }
        const char* response
""",
         new=r"""
        CErrorResponseDlg dlg(this);
        dlg.DoModal();
        WriteReport("OnMsrErrorEvent", first.c_str());
        if (pErrorResponse != nullptr) {
            *pErrorResponse = dlg.m_nResponse;
        }
        const char* response
""")]),
Mutant('29', 'ErrorEvent, card report: line written before the dialog', 'src/console/window/events.cpp', [
    Edit(old=r"""
        CErrorResponseDlg dlg(this);
        dlg.DoModal();
        if (pErrorResponse != nullptr) {
            *pErrorResponse = dlg.m_nResponse;
        }
        WriteReport("OnMsrErrorEvent", text.c_str());
""",
         new=r"""
        WriteReport("OnMsrErrorEvent", text.c_str());
        CErrorResponseDlg dlg(this);
        dlg.DoModal();
        if (pErrorResponse != nullptr) {
            *pErrorResponse = dlg.m_nResponse;
        }
""")]),
Mutant('30', 'ErrorEvent, card report: response not handed back', 'src/console/window/events.cpp', [
    Edit(old=r"""
            *pErrorResponse = dlg.m_nResponse;
        }
        WriteReport("OnMsrErrorEvent", text.c_str());
""",
         new=r"""
        }
        WriteReport("OnMsrErrorEvent", text.c_str());
""")]),
Mutant('31', 'CheckHealth: result line before the level line', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    WriteReport("CheckHealth", text.c_str());
    WriteResult("CheckHealth", rc, 0);
""",
         new=r"""
    WriteResult("CheckHealth", rc, 0);
    WriteReport("CheckHealth", text.c_str());
""")]),
Mutant('32', 'Open failure: message box after the report lines', 'src/console/window/lifecycle.cpp', [
    Edit(old=r"""
    Message("This device has not been registered, or cannot use.");
""",
         new=r"""

"""),
    Edit(old=r"""
        WriteReport("Open", name);
    }
""",
         new=r"""
        WriteReport("Open", name);
    }
    Message("This device has not been registered, or cannot use.");
""")]),
Mutant('33', 'Exit does not close an open device', 'src/console/window/msr_test_dlg.cpp', [
    Edit(old=r"""
    if (m_bOpened == 1) {
        OnCloseDevice();
    }
""",
         new=r"""

""")]),
Mutant('34', 'timer tick refreshes also while closed', 'src/console/window/msr_test_dlg.cpp', [
    Edit(old=r"""
    (void)timerId;
    if (m_bOpened == 1) {
""",
         new=r"""
    (void)timerId;
    if (m_bOpened >= 0) {
""")]),
]

# A token: a string or character literal, a word, or one other character.
TOKEN = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|\w+|\S')


def pattern(code):
    """A regular expression that finds code whatever the blanks and line
    breaks between its tokens: two words need at least one blank, other
    tokens none."""
    tokens = TOKEN.findall(code)
    parts = []
    for i, tok in enumerate(tokens):
        if i > 0:
            word_pair = tokens[i - 1][-1].isalnum() or tokens[i - 1][-1] == "_"
            word_pair = word_pair and (tok[0].isalnum() or tok[0] == "_")
            parts.append(r"\s+" if word_pair else r"\s*")
        parts.append(re.escape(tok))
    return re.compile("".join(parts))


def apply(mutant, text):
    """Returns (changed text, None), or (None, why) when an edit is not found
    exactly once or changes nothing."""
    for number, edit in enumerate(mutant.edits, 1):
        found = list(pattern(edit.old).finditer(text))
        if len(found) != 1:
            return None, f"edit {number}: its old text is found {len(found)} times in {mutant.path}"
        match = found[0]
        text = text[:match.start()] + edit.new.strip() + text[match.end():]
    return text, None


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


def check(chosen):
    """Every change applies to the tree as it is; prints the ones that do not."""
    bad = 0
    for m in chosen:
        try:
            original = read(m.path)
        except OSError as e:
            print(f"{m.id:>4}  {m.what}: NOT APPLIED ({m.path}: {e.strerror})")
            bad += 1
            continue
        changed, why = apply(m, original)
        if changed is None or changed == original:
            print(f"{m.id:>4}  {m.what}: NOT APPLIED ({why or 'the change changes nothing'})")
            bad += 1
    print(f"{len(chosen) - bad} of {len(chosen)} changes apply to the tree")
    return 1 if bad else 0


def run(cmd, log, timeout=None, env=None):
    with open(log, "a") as out:
        out.write("$ " + " ".join(cmd) + "\n")
        out.flush()
        return subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              timeout=timeout, env=env).returncode


def copy_tree():
    """Copies the checkout's files (tracked, and new ones not ignored, as
    they are in the working tree) to TREE, keeping TREE's build folder."""
    listing = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, check=True).stdout
    os.makedirs(TREE, exist_ok=True)
    for name in os.listdir(TREE):
        if name == "build":
            continue
        path = os.path.join(TREE, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
    for rel in filter(None, listing.decode().split("\0")):
        src = os.path.join(ROOT, rel)
        if not os.path.lexists(src):
            continue  # deleted in the working tree
        dst = os.path.join(TREE, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst, follow_symlinks=False)


def build_and_test(log):
    """Returns "built-passed", "built-failed", "timeout" or "no-build"."""
    if run(["cmake", "--build", BUILD, "--target", TARGET], log) != 0:
        return "no-build"
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    try:
        rc = run([os.path.join(BUILD, "tests", TARGET)], log, timeout=RUN_TIMEOUT_S, env=env)
    except subprocess.TimeoutExpired:
        return "timeout"
    return "built-passed" if rc == 0 else "built-failed"


def failed_tests(log):
    names = []
    with open(log, errors="replace") as f:
        for line in f:
            m = re.match(r"\[  FAILED  \] ([A-Za-z_]\w*\.\w+)", line)
            if m and m.group(1) not in names:
                names.append(m.group(1))
    return names


def run_all(chosen):
    """Builds and tests each change in the scratch copy; 0 when every one was caught."""
    copy_tree()
    os.makedirs(LOGS, exist_ok=True)
    base_log = os.path.join(LOGS, "baseline.log")
    open(base_log, "w").close()
    configure = ["cmake", "-S", TREE, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                 "-DSTRIVO_WERROR=ON", "-DSTRIVO_BENCH=OFF"]
    if run(configure, base_log) != 0:
        print(f"configuring the scratch copy failed; see {base_log}", file=sys.stderr)
        return 2
    print(f"baseline: building {TARGET} in {BUILD} ...", flush=True)
    outcome = build_and_test(base_log)
    if outcome != "built-passed":
        print(f"baseline: {outcome}: the unchanged tree must build and pass; see {base_log}", file=sys.stderr)
        return 2

    bad = 0
    for m in chosen:
        log = os.path.join(LOGS, f"{m.id}.log")
        open(log, "w").close()
        file = os.path.join(TREE, m.path)
        with open(file) as f:
            original = f.read()
        changed, why = apply(m, original)
        problem = None if changed is not None else f"NOT APPLIED ({why})"
        if problem is None:
            with open(file, "w") as f:
                f.write(changed)
            try:
                outcome = build_and_test(log)
            finally:
                with open(file, "w") as f:
                    f.write(original)
            if outcome == "built-failed":
                caught_by = failed_tests(log)
                status = "caught by " + (", ".join(caught_by) if caught_by else "the test program")
            elif outcome == "timeout":
                status = f"caught (test program timed out after {RUN_TIMEOUT_S} s)"
            elif outcome == "no-build":
                problem = f"DOES NOT BUILD (see {log})"
            else:
                problem = "NOT CAUGHT"
        if problem is not None:
            bad += 1
            status = problem
        print(f"{m.id:>4}  {m.what}: {status}", flush=True)

    # Leave the scratch build matching the unchanged tree.
    run(["cmake", "--build", BUILD, "--target", TARGET], base_log)
    print(f"{len(chosen) - bad} of {len(chosen)} changes caught")
    return 1 if bad else 0


def main(argv):
    parser = argparse.ArgumentParser(description="Checks that the console's tests catch faults.")
    parser.add_argument("ids", nargs="*", help="only these changes (default: every one)")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--list", action="store_true", help="print the list of changes")
    mode.add_argument("--check", action="store_true", help="only check that every change applies to the tree")
    args = parser.parse_args(argv)

    known = {m.id for m in MUTANTS}
    unknown = [i for i in args.ids if i not in known]
    if unknown:
        parser.error("unknown change(s): " + " ".join(unknown))
    if len(known) != len(MUTANTS):
        print("two changes of the list share an ID", file=sys.stderr)
        return 2
    chosen = [m for m in MUTANTS if not args.ids or m.id in args.ids]
    if args.list:
        for m in chosen:
            print(f"{m.id:>4}  {m.path}: {m.what}")
        return 0
    if args.check:
        return check(chosen)
    return run_all(chosen)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
