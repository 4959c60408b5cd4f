#!/usr/bin/python3
"""The console seen through AT-SPI and worked from the keyboard alone.

Run by scripts/atspi-check.sh inside a private D-Bus session on a private X
server, with argv[1] the program. The script starts it, finds every control of the main window, of each of its
five pages and of the "Check Health Level" and "Error Response" dialogs by
role and name, and then works the console with key presses only (X test
events through xdotool): Open, Claim, DeviceEnabled, CheckHealth at level
External chosen with the arrow keys, a bad swipe on the simulated reader
answered with Clear, Release, Close and Exit. The report box must show each
step. It prints the accessibility tree (role, name, relations) of the main
window and of the Error Response dialog, and the Tab order of each dialog.

A drop-down list is read as Orca reads one from Qt 6's AT-SPI bridge, which
exports no Selection and no Text for it: its name is its current item (the
value spoken) and the label it is labelled by names it. The script reads
each list's value after every change it makes (by key) and after the
changes the program makes itself (Open sets TracksToRead; a change the
control refuses is put back), and prints every reading at the end. The five
tab pages must have the role of a tab page ("page tab"), not "dialog",
which a screen reader announces as a new window.
"""

import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

MAIN_TITLE = "Quellor USB Mini MSR OPOS Test  Program 2.51"
PAGES = ["Description", "Control", "Track Control", "Track Data", "Parsed Data"]
MAIN_BUTTONS = ["Open", "Claim", "CheckHealth...", "ClearInput", "DirectIO...", "Release", "Close",
                "Clear Report", "Save Report...", "DefaultTest", "Exit"]
MAIN_LABELS = ["MSR Method:", "MSR Properties:", "Test Report:"]
# The controls of each page that an operator works: (role, name).
PAGE_CONTROLS = {
    "Description": [("text", n) for n in (
        "DeviceControlDescription", "DeviceControlVersion", "DeviceServiceDescription",
        "DeviceServiceVersion", "PhysicalDeviceDescription", "PhysicalDeviceName")],
    "Control": [("check box", n) for n in (
        "Claimed", "AutoDisable", "DeviceEnabled", "FreezeEvents", "DataEventEnabled")]
    + [("combo box", "PowerNotify")]
    + [("text", n) for n in ("CapPowerReporting", "PowerState", "State", "DataCount", "CheckHealthText")],
    "Track Control": [("check box", n) for n in (
        "CapISO", "CapJISOne", "CapJISTwo", "CapTransmitSentinels", "DecodeData", "ParseDecodeData",
        "TransmitSentinels")]
    + [("combo box", n) for n in ("TracksToRead", "ErrorReportingType", "BinaryConversion")],
    "Track Data": [("text", n) for n in (
        "Track1Data", "Track1DiscretionaryData", "Track2Data", "Track2DiscretionaryData", "Track3Data",
        "Track4Data")],
    "Parsed Data": [("text", n) for n in (
        "AccountNumber", "ExpirationDate", "FirstName", "MiddleInitial", "Surname", "Title", "Suffix",
        "ServiceCode")],
}
CHOICES = {
    "Check Health Level": ["Internal", "External", "InterActive"],
    "Error Response": ["Retry", "Clear", "Continue Input"],
}

failures = []
readings = []
started = time.monotonic()


class Stop(Exception):
    """A step that the rest of the run depends on has failed."""


def log(text):
    print("[%5.1f s] %s" % (time.monotonic() - started, text), flush=True)


def check(condition, text):
    if not condition:
        failures.append(text)
        log("FAIL: " + text)
    return condition


def require(condition, text):
    if not check(condition, text):
        raise Stop(text)


# ---------------------------------------------------------------------------
# AT-SPI access

def pump(seconds=0.0):
    """Handles the accessibility events that have arrived (focus changes)."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(probe, what, timeout=10.0):
    end = time.monotonic() + timeout
    while True:
        pump()
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Stop("timed out waiting for " + what)
        time.sleep(0.05)


def role(o):
    return o.get_role_name()


def name(o):
    return o.get_name() or ""


def states(o):
    # Fresh from the program: a state changed by the program's own code need
    # not come with an event that would update the cached one.
    o.clear_cache()
    return o.get_state_set()


def is_showing(o):
    return states(o).contains(Atspi.StateType.SHOWING)


def children(o):
    for i in range(o.get_child_count()):
        c = o.get_child_at_index(i)
        if c is not None:
            yield c


# Roles whose children are parts of one control (the items of a list, the
# scroll bars of an edit box), not controls of their own. A tab of the row
# of tabs has none; a tab page ("page tab" too) holds the page's controls.
LEAF_ROLES = ("combo box", "text", "list")


def walk(o, showing_only=True):
    """The showing descendants of o, each once."""
    for c in children(o):
        if showing_only and not is_showing(c):
            continue
        yield c
        if role(c) not in LEAF_ROLES:
            yield from walk(c, showing_only)


def relations(o):
    out = []
    for r in o.get_relation_set() or []:
        kind = r.get_relation_type().value_nick
        for k in range(r.get_n_targets()):
            t = r.get_target(k)
            out.append((kind, t))
    return out


def labelled_by(o):
    return [t for kind, t in relations(o) if kind == "labelled-by"]


def is_tab(o):
    """A tab of the row of tabs (a tab page has the same role)."""
    if role(o) != "page tab":
        return False
    parent = o.get_parent()
    return parent is not None and role(parent) == "page tab list"


def strip_label(text):
    return text.replace("&", "").rstrip(": ").strip()


def label_of(o):
    labels = labelled_by(o)
    return strip_label(name(labels[0])) if labels else ""


def control_name(o):
    """The name a screen reader gives a control: a drop-down list's own name
    is its value, and the label it is labelled by names it."""
    if role(o) == "combo box":
        return label_of(o)
    return name(o)


def value(o):
    """What a screen reader reads as a drop-down list's value: its name,
    fresh from the program."""
    o.clear_cache()
    return name(o)


def items(o):
    """The items of a drop-down list: the children of its list."""
    for c in children(o):
        if role(c) == "list":
            return [name(i) for i in children(c)]
    return []


def describe(o):
    if role(o) == "combo box":
        return "combo box %r = %r" % (control_name(o), value(o))
    return "%s %r" % (role(o), name(o))


def dump(o, depth=0, lines=None):
    """Role, name and relations of o and its showing descendants."""
    if lines is None:
        lines = []
    rel = " ".join("%s=%s" % (kind, describe(t)) for kind, t in relations(o) if kind != "controller-for")
    lines.append("  " * depth + describe(o) + ((" [" + rel + "]") if rel else ""))
    for c in children(o):
        if is_showing(c):
            dump(c, depth + 1, lines)
    return lines


def find(root, role_name, name_text):
    for o in walk(root):
        if role(o) == role_name and control_name(o) == name_text:
            return o
    return None


class Focus:
    """Follows the object that has the keyboard focus, from the bus's events."""

    def __init__(self):
        self.current = None
        self.listener = Atspi.EventListener.new(self._on_event)
        self.listener.register("object:state-changed:focused")

    def _on_event(self, event):
        if event.detail1 == 1:
            self.current = event.source

    def get(self):
        pump()
        return self.current


# ---------------------------------------------------------------------------
# Keys

def key(*names):
    """Presses keys as an operator does: X test events to the focused window."""
    subprocess.run(["xdotool", "key", "--delay", "30", *names], check=True)
    pump(0.12)


def key_moving_focus(focus, name_of_key, timeout=3.0):
    """Presses a key that moves the focus and waits until the focus has moved
    (a slow machine may take a moment to send the event), or the time is up
    (when there is nowhere else to go)."""
    before = focus.get()
    key(name_of_key)
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        now = focus.get()
        if now is not None and now != before:
            return now
        pump(0.05)
    return focus.get()


def focus_window(title):
    """Gives a top-level window the keyboard focus, as the window manager would."""
    ids = subprocess.run(["xdotool", "search", "--name", "^" + re.escape(title) + "$"],
                         capture_output=True, text=True).stdout.split()
    require(ids, "no X window titled %r" % title)
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], check=True)
    pump(0.2)


# ---------------------------------------------------------------------------
# The run

def start(argv):
    program = subprocess.Popen([argv[1]], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return program


def application(program, program_name):
    def probe():
        if program.poll() is not None:
            raise Stop("the program ended (exit code %d) before it showed a window" % program.returncode)
        desktop = Atspi.get_desktop(0)
        for a in children(desktop):
            if name(a) == program_name:
                return a
        return None
    return wait_for(probe, "the program on the accessibility bus", 30)


def window(app, title, timeout=10.0):
    def probe():
        for w in children(app):
            if name(w) == title and is_showing(w):
                return w
        return None
    return wait_for(probe, "the window %r" % title, timeout)


def report(main_window):
    box = find(main_window, "text", "Test Report")
    require(box is not None, "no text 'Test Report' in the main window")
    return Atspi.Text.get_text(box, 0, Atspi.Text.get_character_count(box))


def wait_report(main_window, pattern, what):
    """Waits until the report box holds an entry that matches pattern."""
    regex = re.compile(pattern)
    try:
        wait_for(lambda: regex.search(report(main_window)), "the report entry " + what, 10)
        log("report: " + what)
    except Stop:
        check(False, "no report entry %s; the report holds:\n%s" % (what, report(main_window)))


def tab_order(focus, what, limit=60):
    """The objects that Tab visits from the focused one until it is back."""
    first = focus.get()
    require(first is not None, "nothing has the focus in " + what)
    seen = [describe(first)]
    for _ in range(limit):
        now = key_moving_focus(focus, "Tab")
        if now is not None and now == first:
            break
        seen.append(describe(now) if now is not None else "(nothing)")
    else:
        check(False, "Tab never comes back to %s in %s" % (seen[0], what))
    return seen


def tab_to(focus, role_name, name_text, limit=60):
    """Presses Tab until the named control has the focus."""
    seen = []
    for _ in range(limit):
        now = focus.get()
        if now is not None and role(now) == role_name and control_name(now) == name_text:
            return now
        seen.append(describe(now) if now is not None else "(nothing)")
        key_moving_focus(focus, "Tab")
    raise Stop("Tab does not reach %s %r; it visits: %s" % (role_name, name_text, ", ".join(seen[:30])))


def checked(o):
    return states(o).contains(Atspi.StateType.CHECKED)


def press(focus, role_name, name_text):
    """Tab to a button or check box and press Space on it."""
    tab_to(focus, role_name, name_text)
    key("space")


def check_named(root, expected, where):
    """Each (role, name) is there and showing."""
    present = {(role(o), control_name(o)) for o in walk(root)}
    for role_name, name_text in expected:
        check((role_name, name_text) in present, "%s: no %s %r" % (where, role_name, name_text))


def check_label(o, where):
    """An edit box is named by the static text that labels it; a drop-down
    list is labelled by one and its name is one of its items."""
    labels = labelled_by(o)
    if not check(labels, "%s: %s has no labelled-by relation" % (where, describe(o))):
        return
    if role(o) == "combo box":
        check(label_of(o) != "", "%s: %s is labelled by a text without a name" % (where, describe(o)))
        # No item is current until the program sets one (the lists of the
        # pages before Open).
        check(value(o) in items(o) + [""], "%s: %s has the name %r, which is none of its items %s"
              % (where, describe(o), value(o), items(o)))
        return
    check(strip_label(name(labels[0])) == strip_label(name(o)),
          "%s: %s is labelled by %s" % (where, describe(o), describe(labels[0])))


def check_labels(root, where):
    """Every edit box and drop-down list is labelled; every control has a name."""
    for o in walk(root):
        if role(o) in ("text", "combo box", "spin button", "password text"):
            check_label(o, where)
        if role(o) in ("push button", "check box", "radio button", "combo box", "text", "page tab",
                       "page tab list"):
            check(control_name(o) != "", "%s: a %s without a name" % (where, role(o)))


def current_tab(main_window):
    """The tab whose page shows: selected (Qt marks it focused as well)."""
    tabs = [t for t in walk(main_window) if is_tab(t)]
    for state in (Atspi.StateType.SELECTED, Atspi.StateType.FOCUSED):
        for t in tabs:
            if states(t).contains(state):
                return name(t)
    return None


def select_tab(focus, main_window, page):
    """Moves to a page with the arrow keys on the row of tabs."""
    now = focus.get()
    for _ in range(60):
        if now is not None and role(now) == "page tab list":
            break
        now = key_moving_focus(focus, "Tab")
    else:
        raise Stop("Tab does not reach the row of tabs")
    for _ in range(len(PAGES)):
        here = current_tab(main_window)
        if here == page:
            return
        require(here in PAGES, "no current tab among %s" % PAGES)
        key("Right" if PAGES.index(page) > PAGES.index(here) else "Left")
        try:
            wait_for(lambda: current_tab(main_window) != here, "the next tab", 3)
        except Stop:
            pass
    require(current_tab(main_window) == page, "the arrow keys do not reach the tab %r" % page)


def page_object(main_window, page):
    """The showing page of that name (the tab itself is not the page)."""
    for o in walk(main_window):
        if name(o) == page and not is_tab(o) and role(o) != "page tab list":
            return o
    return None


def read_list(root, label, when, expected=None):
    """Reads a drop-down list's value as a screen reader does, records the
    reading and, when given, waits for the expected value."""
    o = find(root, "combo box", label)
    if not check(o is not None, "%s: no combo box labelled %r" % (when, label)):
        return None
    if expected is not None:
        try:
            wait_for(lambda: value(o) == expected, "%r to read %r" % (label, expected), 3)
        except Stop:
            pass
    got = value(o)
    readings.append("%-44s combo box labelled %r: name (value) %r" % (when + ":", label_of(o), got))
    log("reading: %s: %s = %r" % (when, label, got))
    if expected is not None:
        check(got == expected, "%s: %s reads %r, not %r" % (when, label, got, expected))
    return got


def read_every_list(root, when):
    """Records the reading of every drop-down list that shows in root."""
    lists = [o for o in walk(root) if role(o) == "combo box"]
    readings.append("%-44s every list showing: %s" % (
        when + ":", ", ".join("%s %r" % (label_of(o), value(o)) for o in lists)))


def report_count(main_window, setter):
    return len(re.findall(r"\t%s:\t" % setter, report(main_window)))


def change_list(focus, root, main_window, label, when, setter=None, direction="Down"):
    """Tab to a drop-down list, choose its next (Down) or previous (Up) item
    and read it: that item when the change is made, the old one when the
    program refuses it and puts it back."""
    o = tab_to(focus, "combo box", label)
    before = value(o)
    options = items(o)
    count = report_count(main_window, setter) if setter else 0
    key(direction)
    step = 1 if direction == "Down" else -1
    expected = before
    if before in options and 0 <= options.index(before) + step < len(options):
        expected = options[options.index(before) + step]
    if setter:
        wait_for(lambda: report_count(main_window, setter) > count, "a report entry " + setter, 10)
        last = re.findall(r"\t%s:\t(Succeeded!|Failed!)" % setter, report(main_window))[-1]
        log("report: %s: %s" % (setter, last))
        if last != "Succeeded!":
            expected = before
            when += ", refused and put back"
    got = read_list(root, label, when, expected)
    read_every_list(root, when)
    return got


def check_main_window(focus, main_window):
    check_named(main_window, [("push button", b) for b in MAIN_BUTTONS], "main window")
    check_named(main_window, [("label", t) for t in MAIN_LABELS], "main window")
    check_named(main_window, [("page tab", p) for p in PAGES], "main window")
    check_named(main_window, [("text", "Test Report")], "main window")
    # The report box comes before its label "Test Report:" in the window's
    # template, so no label precedes it to become its buddy; its name is the
    # label's text all the same.
    box = find(main_window, "text", "Test Report")
    if box is not None and not labelled_by(box):
        log("note: text 'Test Report' has no labelled-by relation; its name is its label's text")
    for hidden in ("Temp", "Creat Thread"):
        check(find(main_window, "push button", hidden) is None, "main window: hidden %r is showing" % hidden)
    for p in ("DirectIO...", "DefaultTest"):
        o = find(main_window, "push button", p)
        if o is not None:
            check(not states(o).contains(Atspi.StateType.ENABLED), "main window: %r is enabled" % p)
    for page in PAGES:
        select_tab(focus, main_window, page)
        try:
            o = wait_for(lambda: page_object(main_window, page), "a page named %r" % page, 3)
        except Stop as stop:
            check(False, str(stop))
            o = main_window
        check(role(o) == "page tab", "page %r has the role %r, not 'page tab'" % (page, role(o)))
        check_named(o, PAGE_CONTROLS[page], "page " + page)
        check_labels(o, "page " + page)
        for role_name, list_name in PAGE_CONTROLS[page]:
            if role_name == "combo box":
                read_list(o, list_name, "at start")
        log("page %r: %d controls found by role and name" % (page, len(PAGE_CONTROLS[page])))


def check_choice_dialog(focus, dialog, title):
    check_named(dialog, [("radio button", c) for c in CHOICES[title]] + [("push button", "OK")], title)
    check_labels(dialog, title)
    radios = [find(dialog, "radio button", c) for c in CHOICES[title]]
    check(sum(1 for r in radios if r is not None and checked(r)) == 1,
          "%s: not exactly one radio button checked" % title)


def choose(focus, dialog, title, choice):
    """Tab to the group (it is entered at its checked button), then the arrow keys to the choice."""
    options = CHOICES[title]
    now = focus.get()
    for _ in range(10):
        if now is not None and role(now) == "radio button":
            break
        now = key_moving_focus(focus, "Tab")
    require(now is not None and role(now) == "radio button", "%s: Tab does not reach the radio buttons" % title)
    check(checked(now), "%s: Tab enters the group at %s, which is not checked" % (title, describe(now)))
    here = options.index(name(now))
    target = options.index(choice)
    for _ in range(abs(target - here)):
        now = key_moving_focus(focus, "Down" if target > here else "Up")
        try:
            wait_for(lambda: now is not None and checked(now), "the button moved to being checked", 3)
        except Stop:
            check(False, "%s: the arrow key moves to %s without checking it"
                  % (title, describe(now) if now else "nothing"))
    require(now is not None and name(now) == choice, "%s: the arrow keys do not reach %r" % (title, choice))
    others = [c for c in options if c != choice and checked(find(dialog, "radio button", c))]
    check(not others, "%s: %s still checked besides %r" % (title, others, choice))


def run(app, focus):
    main_window = window(app, MAIN_TITLE)
    wait_for(lambda: focus.get(), "the focus in the main window")
    print("Tab order of the main window:\n  " + "\n  ".join(tab_order(focus, "the main window")), flush=True)
    print("AT-SPI tree of the main window:\n" + "\n".join(dump(main_window)), flush=True)
    check_main_window(focus, main_window)

    # A change before Open: the control refuses it, the list is put back.
    select_tab(focus, main_window, "Track Control")
    change_list(focus, main_window, main_window, "ErrorReportingType", "Down before Open", "SetErrorReportingType")

    press(focus, "push button", "Open")
    wait_report(main_window, r"\tOpen:\tSucceeded!\r?\n", "Open: Succeeded!")
    # Open sets TracksToRead to the control's tracks without track 3.
    wait_report(main_window, r"\tSetTracksToRead:\tSucceeded!\r?\n", "SetTracksToRead: Succeeded!")
    for list_name in ("TracksToRead", "ErrorReportingType", "BinaryConversion"):
        read_list(main_window, list_name, "after Open", "MSR_TR_1_2" if list_name == "TracksToRead" else None)
    read_every_list(main_window, "after Open")
    sim_title = "Simulated MSR - QuellorUSBMiniMSR"
    sim = window(app, sim_title)
    for list_name in ("Fault", "Faulty track"):
        check(find(sim, "combo box", list_name) is not None,
              "the simulated reader's window has the combo box %r" % list_name)
        read_list(sim, list_name, "simulated reader, at start")
    focus_window(sim_title)
    # Down and back Up: the bad swipe below is a start sentinel on track 1.
    for list_name in ("Fault", "Faulty track"):
        change_list(focus, sim, main_window, list_name, "simulated reader, Down")
        change_list(focus, sim, main_window, list_name, "simulated reader, Up", direction="Up")
    focus_window(MAIN_TITLE)
    press(focus, "push button", "Claim")
    wait_report(main_window, r"\tClaim:\tSucceeded!\r?\n", "Claim: Succeeded!")

    select_tab(focus, main_window, "Control")
    for box in ("DeviceEnabled", "DataEventEnabled"):
        tab_to(focus, "check box", box)
        if checked(find(main_window, "check box", box)):
            log(box + " is ticked already")
            continue
        key("space")
        wait_report(main_window, r"\tSet%s:\tSucceeded!\r?\n" % box, "Set%s: Succeeded!" % box)
        try:
            wait_for(lambda: checked(find(main_window, "check box", box)), box + " ticked", 3)
        except Stop:
            check(False, "%s is not ticked after Space" % box)
    read_list(main_window, "PowerNotify", "after Claim and DeviceEnabled")
    read_every_list(main_window, "after Claim and DeviceEnabled")

    # The track form of the error report names the operator's answer.
    select_tab(focus, main_window, "Track Control")
    change_list(focus, main_window, main_window, "ErrorReportingType", "Down, device enabled", "SetErrorReportingType")
    wait_report(main_window, r"\tSetErrorReportingType:\tSucceeded!\r?\n", "SetErrorReportingType: Succeeded!")
    for list_name, setter in (("TracksToRead", "SetTracksToRead"), ("BinaryConversion", "SetBinaryConversion")):
        change_list(focus, main_window, main_window, list_name, "Down, device enabled", setter)

    press(focus, "push button", "CheckHealth...")
    health = window(app, "Check Health Level")
    wait_for(lambda: focus.get() is not None and role(focus.get()) in ("radio button", "push button"),
             "the focus in Check Health Level")
    print("AT-SPI tree of the Check Health Level dialog:\n" + "\n".join(dump(health)), flush=True)
    check_choice_dialog(focus, health, "Check Health Level")
    print("Tab order of Check Health Level:\n  " + "\n  ".join(tab_order(focus, "Check Health Level")),
          flush=True)
    choose(focus, health, "Check Health Level", "External")
    key("Return")
    wait_report(main_window, r"\tCheckHealth:\tLevel = EXTERNAL\tSucceeded!\r?\n", "CheckHealth: Level = EXTERNAL")

    # A bad swipe on the simulated reader's window; the console asks how to
    # go on. Without a window manager on this display the script hands the
    # focus from window to window as one would.
    focus_window(sim_title)
    press(focus, "push button", "Bad Swipe")
    error = window(app, "Error Response")
    focus_window("Error Response")
    print("AT-SPI tree of the Error Response dialog:\n" + "\n".join(dump(error)), flush=True)
    check_choice_dialog(focus, error, "Error Response")
    print("Tab order of Error Response:\n  " + "\n  ".join(tab_order(focus, "Error Response")), flush=True)
    choose(focus, error, "Error Response", "Clear")
    key("Return")
    wait_report(main_window, r"ErrorResponse = OPOS_ER_CLEAR\r?\n", "OnMsrErrorEvent: ErrorResponse = OPOS_ER_CLEAR")

    focus_window(MAIN_TITLE)
    for command in ("Release", "Close"):
        press(focus, "push button", command)
        wait_report(main_window, r"\t%s:\tSucceeded!\r?\n" % command, command + ": Succeeded!")
    # Closed, the control refuses every change: each list is put back.
    select_tab(focus, main_window, "Track Control")
    for list_name, setter in (("ErrorReportingType", "SetErrorReportingType"), ("TracksToRead", "SetTracksToRead"),
                              ("BinaryConversion", "SetBinaryConversion")):
        change_list(focus, main_window, main_window, list_name, "Up after Close", setter, direction="Up")
    press(focus, "push button", "Exit")


def main(argv):
    Atspi.init()
    program = start(argv)
    output = ""
    try:
        focus = Focus()
        try:
            app = application(program, os.path.basename(argv[1]))
            run(app, focus)
            code = program.wait(timeout=10)
            check(code == 0, "the program ended with exit code %d" % code)
        except Stop as stop:
            check(False, str(stop))
    finally:
        if program.poll() is None:
            program.terminate()
        output, _ = program.communicate(timeout=10)
    if output.strip():
        print("The program's output:\n" + output, flush=True)
    print("AT-SPI readings of the drop-down lists:\n  " + "\n  ".join(readings), flush=True)
    log("%d check(s) failed" % len(failures) if failures else "every check holds")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
