#!/usr/bin/env bash
# Draws doc/monitor.png (the reader monitor) and doc/control-face.png (the
# MSR control's face in the console's main window) from the real program on
# a private X server (Xvfb), as a person would see them: the console's device
# entry on the replay reader playing doc/sample.capture, Open, Claim and
# DeviceEnabled pressed with keys, then Enter on the control's face, which
# opens the monitor. There is no window manager: each window is given the
# focus with xdotool windowfocus, and grabbed with xwd, converted with
# ImageMagick's convert.
#
#   scripts/monitor-screenshots.sh [build folder]   (default: build/test)
#
# Builds Strivo and strivo-devices there first.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
dir="$(realpath -m "${1:-$root/build/test}")"

for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTRIVO_WERROR=ON >/dev/null
cmake --build "$dir" --target Strivo strivo-devices >/dev/null

scratch="$(mktemp -d "${TMPDIR:-/tmp}/strivo-shots.XXXXXX")"
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display <"$scratch/display"
export DISPLAY=":$display"
mkdir -p "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=xcb

"$dir/bin/strivo-devices" set QuellorUSBMiniMSR Strivo.ReplayMSR "File=$root/doc/sample.capture" Loop=yes
# From the scratch folder: whatever the program writes there goes with it.
(cd "$scratch" && exec "$dir/bin/Strivo") >"$scratch/app.log" 2>&1 &
app_pid=$!

# The window whose title matches, once it is mapped.
window() {
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)"
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "no window named $1" >&2
  cat "$scratch/app.log" >&2
  exit 1
}
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }

main="$(window 'OPOS Test')"
xdotool windowfocus --sync "$main"
sleep 0.5
# The main window's Tab order: Clear Report, Exit, Open, Claim,
# CheckHealth..., ClearInput, Release, Close, the tabs, Test Report, Save
# Report..., the control's face, then the Control page: AutoDisable,
# DeviceEnabled, FreezeEvents, DataEventEnabled. DataEventEnabled is
# cleared first, so that the failed reads of the capture wait in the queue
# instead of asking for an error response.
keys Tab Tab space
keys Tab space
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
keys shift+Tab shift+Tab space
# The replay plays its swipes; the face is two Tab stops back.
sleep 5
keys shift+Tab shift+Tab
xwd -silent -id "$main" | convert xwd:- "$scratch/main.png"
keys Return
monitor="$(window 'Reader Monitor')"
sleep 7
xdotool windowfocus --sync "$monitor"
sleep 0.3
xwd -silent -id "$monitor" | convert xwd:- "$root/doc/monitor.png"
# The top right of the main window: the tab list's corner and the face.
convert "$scratch/main.png" -gravity NorthEast -crop 420x130+0+0 +repage "$root/doc/control-face.png"
echo "wrote doc/monitor.png and doc/control-face.png"
