"""The card reader udev rule (desktop/udev/70-strivo-readers.rules) is well formed, and gives the
person at the seat access to exactly the device nodes of card readers: USB serial ports and the
input devices of readers that name themselves so, never the machine's own serial ports, consoles
or keyboards.

udev cannot be asked here (its rule checker needs a newer udev than many machines have, and a
test run has no devices to try the rule on), so the test reads the rule as udev does for the
keys it uses: a match with == holds when the value matches one of its '|' alternatives, each a
shell glob; ATTRS{...} is the device's attribute; TAG+= adds a tag."""
import fnmatch
import os
import re
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RULES = os.path.join(HERE, "..", "..", "desktop", "udev", "70-strivo-readers.rules")

# One assignment or match: KEY or KEY{attribute}, operator, quoted value.
ITEM = re.compile(r'\s*([A-Z]+(?:\{[^}]+\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*')
MATCH_KEYS = re.compile(r"SUBSYSTEM|KERNEL|ATTRS\{[^}]+\}")


def read_rules(path):
    """The rules as lists of (key, operator, value), with the line number of each rule; a line
    that is not a comma-separated list of items raises ValueError naming it."""
    rules = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            items = []
            at = 0
            while True:
                m = ITEM.match(line, at)
                if not m:
                    raise ValueError(f"line {number}: cannot read {line[at:]!r}")
                items.append(m.groups())
                at = m.end()
                if at == len(line):
                    break
                if line[at] != ",":
                    raise ValueError(f"line {number}: expected ',' before {line[at:]!r}")
                at += 1
            rules.append((number, items))
    return rules


def matches(pattern, value):
    return value is not None and any(fnmatch.fnmatchcase(value, p) for p in pattern.split("|"))


def tags_of(rules, device):
    """The tags the rules give the device: {"SUBSYSTEM": ..., "KERNEL": ..., "ATTRS{name}": ...}."""
    tags = set()
    for number, items in rules:
        applies = True
        for key, op, value in items:
            if op in ("==", "!="):
                if not MATCH_KEYS.fullmatch(key):
                    raise AssertionError(f"line {number}: the test does not know the match key {key}; teach it")
                if matches(value, device.get(key)) != (op == "=="):
                    applies = False
        if applies:
            tags.update(value for key, op, value in items if key == "TAG" and op == "+=")
    return tags


class UdevRuleTest(unittest.TestCase):
    # (what, device, whether the person at the seat gets access)
    ROWS = [
        ("USB-CDC reader", {"SUBSYSTEM": "tty", "KERNEL": "ttyACM0"}, True),
        ("USB-CDC reader, a later port", {"SUBSYSTEM": "tty", "KERNEL": "ttyACM12"}, True),
        ("reader behind a USB serial adapter", {"SUBSYSTEM": "tty", "KERNEL": "ttyUSB0"}, True),
        ("USB serial adapter, a later port", {"SUBSYSTEM": "tty", "KERNEL": "ttyUSB7"}, True),
        ("the machine's own serial port", {"SUBSYSTEM": "tty", "KERNEL": "ttyS0"}, False),
        ("a board's serial port", {"SUBSYSTEM": "tty", "KERNEL": "ttyAMA0"}, False),
        ("a virtual console", {"SUBSYSTEM": "tty", "KERNEL": "tty1"}, False),
        ("the console", {"SUBSYSTEM": "tty", "KERNEL": "console"}, False),
        ("wedge reader named Magnetic",
         {"SUBSYSTEM": "input", "KERNEL": "event7", "ATTRS{name}": "USB Magnetic Stripe Reader"}, True),
        ("wedge reader named MagStripe",
         {"SUBSYSTEM": "input", "KERNEL": "event12", "ATTRS{name}": "Card MagStripe Keyboard"}, True),
        ("wedge reader named Mag Stripe",
         {"SUBSYSTEM": "input", "KERNEL": "event3", "ATTRS{name}": "Generic Mag Stripe Reader"}, True),
        ("wedge reader named MSR", {"SUBSYSTEM": "input", "KERNEL": "event4", "ATTRS{name}": "HID MSR"}, True),
        ("a keyboard", {"SUBSYSTEM": "input", "KERNEL": "event2", "ATTRS{name}": "AT Translated Set 2 keyboard"},
         False),
        ("a reader's node that is not an event device",
         {"SUBSYSTEM": "input", "KERNEL": "mouse1", "ATTRS{name}": "USB Magnetic Stripe Reader"}, False),
        ("a tty that calls itself a reader",
         {"SUBSYSTEM": "tty", "KERNEL": "ttyS1", "ATTRS{name}": "USB Magnetic Stripe Reader"}, False),
    ]

    def test_every_line_is_a_rule_udev_reads(self):
        self.assertTrue(read_rules(RULES), "the file holds no rule")

    def test_access_is_given_to_card_readers_only(self):
        rules = read_rules(RULES)
        for what, device, access in self.ROWS:
            with self.subTest(what):
                self.assertEqual("uaccess" in tags_of(rules, device), access, device)

    def test_a_line_udev_cannot_read_is_found(self):
        for what, line in [("missing quote", 'SUBSYSTEM=="tty, TAG+="uaccess"'),
                           ("missing comma", 'SUBSYSTEM=="tty" TAG+="uaccess"'),
                           ("no operator", 'SUBSYSTEM "tty"')]:
            with self.subTest(what), tempfile.NamedTemporaryFile("w", suffix=".rules") as f:
                f.write(line + "\n")
                f.flush()
                with self.assertRaisesRegex(ValueError, "line 1"):
                    read_rules(f.name)


if __name__ == "__main__":
    unittest.main()
