#!/usr/bin/env bash
# Checks that the console's tests catch faults: applies each change of the
# list below, one at a time, to a scratch copy of the tree, rebuilds only the
# console test program, runs it, and prints whether a test caught the change.
# Exits non-zero when a change was not caught, or when one no longer applies
# or no longer builds (its source line has moved on: fix the list).
#
#   scripts/mutants.sh             every change
#   scripts/mutants.sh 4a 7b       only these
#   scripts/mutants.sh --list      print the list
#
# A developer's tool: not part of scripts/test.sh or CI. The scratch copy and
# its build live in build/mutants (MUTANTS_DIR to move them); the first run
# builds the whole console test program once. Logs: build/mutants/logs.
set -euo pipefail
cd "$(dirname "$0")/.."
export STRIVO_ROOT="$(pwd)"
export MUTANTS_DIR="${MUTANTS_DIR:-$STRIVO_ROOT/build/mutants}"
exec python3 - "$@" <<'PYTHON'
import os
import re
import shutil
import subprocess
import sys

ROOT = os.environ["STRIVO_ROOT"]
WORK = os.environ["MUTANTS_DIR"]
TREE = os.path.join(WORK, "tree")
# Two levels below the tree, as build/test is, so that a compiler cache
# keyed on relative paths reuses the normal build's objects.
BUILD = os.path.join(TREE, "build", "mutants")
LOGS = os.path.join(WORK, "logs")
TARGET = "test_window"
RUN_TIMEOUT_S = 600

# (id, what the change does, file, [(old, new), ...]); each old text must
# occur exactly once in its file.
MUTANTS = [
    ("1", "Release: message box after the \"Failed!\" line", "src/console/window/lifecycle.cpp", [(
        '        Message("Could not Release the exclusive right of the device. Some error occurs! ");\n'
        '        WriteReport("Release", "Failed!");\n',
        '        WriteReport("Release", "Failed!");\n'
        '        Message("Could not Release the exclusive right of the device. Some error occurs! ");\n')]),
    ("2a", "Close failure: page refresh removed", "src/console/window/lifecycle.cpp", [(
        '        Message("Could not close the device. Some error occurs!");\n'
        '        RefreshAllPages();\n',
        '        Message("Could not close the device. Some error occurs!");\n')]),
    ("2b", "Close failure: page refresh before the message box", "src/console/window/lifecycle.cpp", [(
        '        Message("Could not close the device. Some error occurs!");\n'
        '        RefreshAllPages();\n',
        '        RefreshAllPages();\n'
        '        Message("Could not close the device. Some error occurs!");\n')]),
    ("3a", "Release: page refresh deleted", "src/console/window/lifecycle.cpp", [(
        '    const std::int32_t rc = m_msr.ReleaseDevice();\n'
        '    RefreshAllPages();\n',
        '    const std::int32_t rc = m_msr.ReleaseDevice();\n')]),
    ("3b", "ClearInput: page refresh deleted", "src/console/window/lifecycle.cpp", [(
        '    const std::int32_t rc = m_msr.ClearInput();\n'
        '    RefreshAllPages();\n',
        '    const std::int32_t rc = m_msr.ClearInput();\n')]),
    ("3c", "CheckHealth: page refresh deleted", "src/console/window/lifecycle.cpp", [(
        '    const std::int32_t rc = m_msr.CheckHealth(dlg.m_nLevel);\n'
        '    RefreshAllPages();\n',
        '    const std::int32_t rc = m_msr.CheckHealth(dlg.m_nLevel);\n')]),
    ("4a", "Open: takes Open's return value instead of ResultCode", "src/console/window/lifecycle.cpp", [(
        '    m_msr.Open(kDeviceName);\n'
        '    const std::int32_t rc = m_msr.GetResultCode();\n',
        '    const std::int32_t rc = m_msr.Open(kDeviceName);\n')]),
    ("4b", "Release: reads ResultCode instead of its return value", "src/console/window/lifecycle.cpp", [(
        '    const std::int32_t rc = m_msr.ReleaseDevice();\n',
        '    m_msr.ReleaseDevice();\n'
        '    const std::int32_t rc = m_msr.GetResultCode();\n')]),
    ("5", "refresh timer period 100 ms instead of 1000", "src/console/window/lifecycle.cpp", [(
        '        SetTimer(kRefreshTimerId, kRefreshPeriodMs);\n',
        '        SetTimer(kRefreshTimerId, 100);\n')]),
    ("6", "Close: DeviceEnabled := FALSE after the Release", "src/console/window/lifecycle.cpp", [(
        '    m_msr.SetDeviceEnabled(false);\n'
        '    WriteReport("Close", "Set DeviceEnabled to FALSE;");\n'
        '    WriteReport("Close", "Release...");\n'
        '    if (m_bClaimed == 1) {\n'
        '        OnReleaseDevice();\n'
        '    }\n',
        '    WriteReport("Close", "Set DeviceEnabled to FALSE;");\n'
        '    WriteReport("Close", "Release...");\n'
        '    if (m_bClaimed == 1) {\n'
        '        OnReleaseDevice();\n'
        '    }\n'
        '    m_msr.SetDeviceEnabled(false);\n')]),
    ("7a", "ErrorEvent: DataEventEnabled put after the ErrorReportingType read", "src/console/window/events.cpp", [(
        '    m_msr.SetDataEventEnabled(true);\n'
        '    const std::int32_t reportingType = m_msr.GetErrorReportingType();\n',
        '    const std::int32_t reportingType = m_msr.GetErrorReportingType();\n'
        '    m_msr.SetDataEventEnabled(true);\n')]),
    ("7b", "ErrorEvent, card report: page refresh after the dialog", "src/console/window/events.cpp", [
        ('    if (reportingType == MSR_ERT_CARD) {\n'
         '        RefreshAllPages();\n',
         '    if (reportingType == MSR_ERT_CARD) {\n'),
        ('        dlg.DoModal();\n'
         '        if (pErrorResponse != nullptr) {\n'
         '            *pErrorResponse = dlg.m_nResponse;\n'
         '        }\n'
         '        WriteReport("OnMsrErrorEvent", text.c_str());\n',
         '        dlg.DoModal();\n'
         '        RefreshAllPages();\n'
         '        if (pErrorResponse != nullptr) {\n'
         '            *pErrorResponse = dlg.m_nResponse;\n'
         '        }\n'
         '        WriteReport("OnMsrErrorEvent", text.c_str());\n')]),
    ("7c", "ErrorEvent, track report: page refresh after the dialog", "src/console/window/events.cpp", [
        ('    if (reportingType == MSR_ERT_TRACK) {\n'
         '        RefreshAllPages();\n',
         '    if (reportingType == MSR_ERT_TRACK) {\n'),
        ('        dlg.DoModal();\n'
         '        if (pErrorResponse != nullptr) {\n'
         '            *pErrorResponse = dlg.m_nResponse;\n'
         '        }\n'
         '        const char* response',
         '        dlg.DoModal();\n'
         '        RefreshAllPages();\n'
         '        if (pErrorResponse != nullptr) {\n'
         '            *pErrorResponse = dlg.m_nResponse;\n'
         '        }\n'
         '        const char* response')]),
    ("8a", "DataEvent: report line before the page refresh", "src/console/window/events.cpp", [(
        '    RefreshAllPages();\n'
        '    WriteReport("OnMsrDataEvent", "DataEvent is received.");\n',
        '    WriteReport("OnMsrDataEvent", "DataEvent is received.");\n'
        '    RefreshAllPages();\n')]),
    ("8b", "setters: report line before the page refresh", "src/console/window/setters.cpp", [(
        '    if (rc != OPOS_E_CLOSED) {\n'
        '        RefreshAllPages();\n'
        '    }\n'
        '    WriteResult(name, rc, 0);\n',
        '    WriteResult(name, rc, 0);\n'
        '    if (rc != OPOS_E_CLOSED) {\n'
        '        RefreshAllPages();\n'
        '    }\n')]),
    ("9", "Close success: ShowState and ShowDataEventEnabled swapped", "src/console/window/lifecycle.cpp", [(
        '        page->ShowState();\n'
        '        page->ShowDataEventEnabled();\n',
        '        page->ShowDataEventEnabled();\n'
        '        page->ShowState();\n')]),
    ("10a", "Check Health Level prompt: double blanks removed", "src/console/res/dialogs_health.cpp", [(
        '"Please select the level of  the  CheckHealth Level:"',
        '"Please select the level of the CheckHealth Level:"')]),
    ("10b", "Error Response prompt: double blanks removed", "src/console/res/dialogs_error.cpp", [(
        '"There is some error. Please  select  from the following to continue:"',
        '"There is some error. Please select from the following to continue:"')]),
    ("10c", "Error Response: \"Continue input\" for \"Continue Input\"", "src/console/res/dialogs_error.cpp", [(
        '{IDC_RESPONSE_CONTINUE, "Continue Input"}',
        '{IDC_RESPONSE_CONTINUE, "Continue input"}')]),
    ("11", "refresh timer stopped while a console message box is up", "src/console/window/lifecycle.cpp", [(
        '    ui::MessageBox(this, text, ui::MB_OK);\n',
        '    const bool ticking = HasTimer(kRefreshTimerId);\n'
        '    KillTimer(kRefreshTimerId);\n'
        '    ui::MessageBox(this, text, ui::MB_OK);\n'
        '    if (ticking) {\n'
        '        SetTimer(kRefreshTimerId, kRefreshPeriodMs);\n'
        '    }\n')]),
    ("12", "save dialog: initial name other than \"Strivo\"", "src/console/window/report.cpp", [(
        '    options.initialName = "Strivo";\n',
        '    options.initialName = "Report";\n')]),
    ("13a", "save dialog: filter description changed", "src/console/window/report.cpp", [(
        '    options.filter = "Text file(*.txt)|*.txt";\n',
        '    options.filter = "Text files(*.txt)|*.txt";\n')]),
    ("13b", "save dialog: filter pattern changed", "src/console/window/report.cpp", [(
        '    options.filter = "Text file(*.txt)|*.txt";\n',
        '    options.filter = "Text file(*.txt)|*.*";\n')]),
    ("13c", "save dialog: default extension changed", "src/console/window/report.cpp", [(
        '    options.defaultExt = "txt";\n',
        '    options.defaultExt = "text";\n')]),
    ("14a", "report box not read-only", "src/console/res/main_dialog_res.cpp", [(
        'report.style = ui::CS_MultiLine | ui::CS_ReadOnly | ui::CS_VScroll |',
        'report.style = ui::CS_MultiLine | ui::CS_VScroll |')]),
    ("14b", "report box does not scroll itself vertically", "src/console/res/main_dialog_res.cpp", [(
        'ui::CS_VScroll | ui::CS_AutoVScroll |\n',
        'ui::CS_VScroll |\n')]),
    ("15a", "Track Data page: track 2 read before track 1's discretionary data", "src/console/pages/tab_page_track_data.cpp", [(
        '    SetDlgItemText(1026, msr.GetTrack1DiscretionaryData().c_str());\n'
        '    SetDlgItemText(1010, msr.GetTrack2Data().c_str());\n',
        '    SetDlgItemText(1010, msr.GetTrack2Data().c_str());\n'
        '    SetDlgItemText(1026, msr.GetTrack1DiscretionaryData().c_str());\n')]),
    ("15b", "Parsed Data page: title read before surname", "src/console/pages/tab_page_parsed_data.cpp", [(
        '    SetDlgItemText(1013, msr.GetSurname().c_str());\n'
        '    SetDlgItemText(1014, msr.GetTitle().c_str());\n',
        '    SetDlgItemText(1014, msr.GetTitle().c_str());\n'
        '    SetDlgItemText(1013, msr.GetSurname().c_str());\n')]),
    ("16", "start-up: control version written to another field than 1010", "src/console/pages/tab_page_description.cpp", [(
        'SetDlgItemText(1010, std::to_string(m_pMain->m_msr.GetDeviceControlVersion()));',
        'SetDlgItemText(1012, std::to_string(m_pMain->m_msr.GetDeviceControlVersion()));')]),
    ("17a", "minimised icon not centred", "src/console/window/msr_test_dlg.cpp", [(
        '    const int y = (ClientHeight() - size + 1) / 2;\n',
        '    const int y = (ClientHeight() - size + 1) / 3;\n')]),
    ("17b", "icon drawn also when not minimised", "src/console/window/msr_test_dlg.cpp", [(
        '    if (!IsIconic()) {\n'
        '        return;\n'
        '    }\n'
        '    const int size',
        '    const int size')]),
    # Further faults of the same kinds.
    ("18", "Claim: page refresh deleted", "src/console/window/lifecycle.cpp", [(
        '    const std::int32_t rc = m_msr.GetResultCode();\n'
        '    RefreshAllPages();\n'
        '    if (rc != OPOS_SUCCESS) {\n',
        '    const std::int32_t rc = m_msr.GetResultCode();\n'
        '    if (rc != OPOS_SUCCESS) {\n')]),
    ("19", "Claim: takes ClaimDevice's return value instead of ResultCode", "src/console/window/lifecycle.cpp", [(
        '    m_msr.ClaimDevice(1000);\n'
        '    const std::int32_t rc = m_msr.GetResultCode();\n',
        '    const std::int32_t rc = m_msr.ClaimDevice(1000);\n')]),
    ("20", "CheckHealth: reads ResultCode instead of its return value", "src/console/window/lifecycle.cpp", [(
        '    const std::int32_t rc = m_msr.CheckHealth(dlg.m_nLevel);\n',
        '    m_msr.CheckHealth(dlg.m_nLevel);\n'
        '    const std::int32_t rc = m_msr.GetResultCode();\n')]),
    ("21", "Close: reads ResultCode instead of its return value", "src/console/window/lifecycle.cpp", [(
        '    const std::int32_t rc = m_msr.Close();\n',
        '    m_msr.Close();\n'
        '    const std::int32_t rc = m_msr.GetResultCode();\n')]),
    ("22", "ClearInput: reads ResultCode instead of its return value", "src/console/window/lifecycle.cpp", [(
        '    const std::int32_t rc = m_msr.ClearInput();\n',
        '    m_msr.ClearInput();\n'
        '    const std::int32_t rc = m_msr.GetResultCode();\n')]),
    ("23", "Open: DataEventEnabled put before the tracks are set up", "src/console/window/lifecycle.cpp", [(
        '        if (CTabPageTrackControl* page = PageTrackControl()) {\n'
        '            page->SetupTracksToRead();\n'
        '        }\n'
        '        m_msr.SetDataEventEnabled(true);\n',
        '        m_msr.SetDataEventEnabled(true);\n'
        '        if (CTabPageTrackControl* page = PageTrackControl()) {\n'
        '            page->SetupTracksToRead();\n'
        '        }\n')]),
    ("24", "Open: refresh timer started after the \"Open\" line", "src/console/window/lifecycle.cpp", [
        ('        SetTimer(kRefreshTimerId, kRefreshPeriodMs);\n', ''),
        ('        WriteReport("Open", "Succeeded!");\n',
         '        WriteReport("Open", "Succeeded!");\n'
         '        SetTimer(kRefreshTimerId, kRefreshPeriodMs);\n')]),
    ("25", "Close success: refresh timer left running", "src/console/window/lifecycle.cpp", [(
        '    KillTimer(kRefreshTimerId);\n', '')]),
    ("26", "setters: pages refreshed also on 101", "src/console/window/setters.cpp", [(
        '    if (rc != OPOS_E_CLOSED) {\n', '    if (rc != OPOS_E_CLOSED || rc == OPOS_E_CLOSED) {\n')]),
    ("27", "StatusUpdateEvent: report line before the page refresh", "src/console/window/events.cpp", [
        ('    RefreshAllPages();\n'
         '    if (const char* name = StatusUpdateName(data)) {\n',
         '    if (const char* name = StatusUpdateName(data)) {\n'),
        ('        WriteReport("OnMsrStatusUpdateEvent", text.c_str());\n'
         '    }\n',
         '        WriteReport("OnMsrStatusUpdateEvent", text.c_str());\n'
         '    }\n'
         '    RefreshAllPages();\n')]),
    ("28", "ErrorEvent, track report: first line after the dialog", "src/console/window/events.cpp", [
        ('        WriteReport("OnMsrErrorEvent", first.c_str());\n\n', '\n'),
        ('        CErrorResponseDlg dlg(this);\n'
         '        dlg.DoModal();\n'
         '        if (pErrorResponse != nullptr) {\n'
         '            *pErrorResponse = dlg.m_nResponse;\n'
         '        }\n'
         '        const char* response',
         '        CErrorResponseDlg dlg(this);\n'
         '        dlg.DoModal();\n'
         '        WriteReport("OnMsrErrorEvent", first.c_str());\n'
         '        if (pErrorResponse != nullptr) {\n'
         '            *pErrorResponse = dlg.m_nResponse;\n'
         '        }\n'
         '        const char* response')]),
    ("29", "ErrorEvent, card report: line written before the dialog", "src/console/window/events.cpp", [
        ('        CErrorResponseDlg dlg(this);\n'
         '        dlg.DoModal();\n'
         '        if (pErrorResponse != nullptr) {\n'
         '            *pErrorResponse = dlg.m_nResponse;\n'
         '        }\n'
         '        WriteReport("OnMsrErrorEvent", text.c_str());\n',
         '        WriteReport("OnMsrErrorEvent", text.c_str());\n'
         '        CErrorResponseDlg dlg(this);\n'
         '        dlg.DoModal();\n'
         '        if (pErrorResponse != nullptr) {\n'
         '            *pErrorResponse = dlg.m_nResponse;\n'
         '        }\n')]),
    ("30", "ErrorEvent, card report: response not handed back", "src/console/window/events.cpp", [(
        '            *pErrorResponse = dlg.m_nResponse;\n'
        '        }\n'
        '        WriteReport("OnMsrErrorEvent", text.c_str());\n',
        '        }\n'
        '        WriteReport("OnMsrErrorEvent", text.c_str());\n')]),
    ("31", "CheckHealth: result line before the level line", "src/console/window/lifecycle.cpp", [(
        '    WriteReport("CheckHealth", text.c_str());\n'
        '    WriteResult("CheckHealth", rc, 0);\n',
        '    WriteResult("CheckHealth", rc, 0);\n'
        '    WriteReport("CheckHealth", text.c_str());\n')]),
    ("32", "Open failure: message box after the report lines", "src/console/window/lifecycle.cpp", [
        ('    Message("This device has not been registered, or cannot use.");\n', ''),
        ('        WriteReport("Open", name);\n'
         '    }\n',
         '        WriteReport("Open", name);\n'
         '    }\n'
         '    Message("This device has not been registered, or cannot use.");\n')]),
    ("33", "Exit does not close an open device", "src/console/window/msr_test_dlg.cpp", [(
        '    if (m_bOpened == 1) {\n'
        '        OnCloseDevice();\n'
        '    }\n', '')]),
    ("34", "timer tick refreshes also while closed", "src/console/window/msr_test_dlg.cpp", [(
        '    (void)timerId;\n'
        '    if (m_bOpened == 1) {\n',
        '    (void)timerId;\n'
        '    if (m_bOpened >= 0) {\n')]),
]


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


def main(argv):
    if argv[:1] == ["--list"]:
        for mid, what, path, _ in MUTANTS:
            print(f"{mid:>4}  {path}: {what}")
        return 0
    chosen = [m for m in MUTANTS if not argv or m[0] in argv]
    unknown = set(argv) - {m[0] for m in MUTANTS}
    if unknown:
        print("unknown change(s): " + " ".join(sorted(unknown)), file=sys.stderr)
        return 2

    if not os.path.isfile(os.path.join(ROOT, "src", "console", "window", "lifecycle.cpp")):
        print(f"{ROOT} is not a Strivo checkout", file=sys.stderr)
        return 2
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
    for mid, what, path, edits in chosen:
        log = os.path.join(LOGS, f"{mid}.log")
        open(log, "w").close()
        file = os.path.join(TREE, path)
        with open(file) as f:
            original = f.read()
        text = original
        problem = None
        for old, new in edits:
            count = text.count(old)
            if count != 1:
                problem = f"NOT APPLIED (pattern found {count} times)"
                break
            text = text.replace(old, new)
        if problem is None:
            with open(file, "w") as f:
                f.write(text)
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
        print(f"{mid:>4}  {what}: {status}", flush=True)

    # Leave the scratch build matching the unchanged tree.
    run(["cmake", "--build", BUILD, "--target", TARGET], base_log)
    print(f"{len(chosen) - bad} of {len(chosen)} changes caught")
    return 1 if bad else 0


sys.exit(main(sys.argv[1:]))
PYTHON
