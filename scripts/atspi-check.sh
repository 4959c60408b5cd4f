#!/usr/bin/env bash
# The console seen from outside, as a screen reader and a keyboard-only
# operator see it: starts the built program on a private X server (Xvfb)
# with a private D-Bus session and the accessibility bus, finds the controls
# of the main window, its pages and the two choice dialogs by role and name
# through AT-SPI, and works them with key presses alone (scripts/atspi_check.py),
# reading each drop-down list's value after every change.
#
#   scripts/atspi-check.sh [path/to/Strivo]   (default: build/test/bin/Strivo)
#
# Exits 0 when every check holds, 1 when one fails, and 77 (skipped) only
# when a tool it needs is not installed; scripts/install-deps.sh installs
# them all.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../build/test/bin/Strivo}"

missing=()
for tool in Xvfb dbus-run-session xdotool; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
# The session bus starts the accessibility bus (at-spi-bus-launcher) and its
# registry when they are first asked for.
[ -f /usr/share/dbus-1/services/org.a11y.Bus.service ] || missing+=("the accessibility bus (at-spi2-core)")
# The system's Python, which is the one that has the GObject bindings.
python=/usr/bin/python3
if ! "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null; then
  missing+=("python3 with gi.repository.Atspi (python3-gi, gir1.2-atspi-2.0)")
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "SKIPPED: not installed: ${missing[*]} (scripts/install-deps.sh installs them)"
  exit 77
fi
if [ ! -x "$program" ]; then
  echo "FAILED: no program at $program (build it first)"
  exit 1
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/strivo-atspi.XXXXXX")"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the pipe.
# Another X server that is shutting down can still own the socket of the
# number it picks, so the display is checked to answer before it is used, and
# a server that lost that race is started again. -noreset: an X server resets
# when its last client leaves, and the program, starting just after that
# check left, was refused while the server reset (about one start in two on
# a loaded machine).
display=""
for attempt in 1 2 3; do
  rm -f "$scratch/display"
  mkfifo "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display=""
  if read -r -t 20 display <"$scratch/display" && [ -n "$display" ] &&
     kill -0 "$xvfb_pid" 2>/dev/null && DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; then
    break
  fi
  echo "Xvfb on display :${display:-?} did not answer (attempt $attempt)"
  kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  display=""
done
if [ -z "$display" ]; then
  echo "FAILED: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1
fi

mkdir -p "$scratch/data" "$scratch/config" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# A scratch data folder: a fresh registry, so the console opens the
# simulated reader. The toolkit talks to the accessibility bus always.
env -u SESSION_MANAGER -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS \
  DISPLAY=":$display" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  QT_ACCESSIBILITY=1 \
  dbus-run-session -- "$python" "$here/atspi_check.py" "$program"
