#!/usr/bin/env bash
# Builds Strivo (a Release build in build/release) and starts the console.
# On a machine where the logical device "QuellorUSBMiniMSR" has no entry yet,
# the console registers it on the simulated reader itself, so a fresh
# machine gets a working console at once.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
run.sh: no display to show the console on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run it in a terminal of a desktop session, or log in with X forwarding (ssh -X)
and run it there. scripts/test.sh needs no display.
MSG
  exit 1
fi

"$(pwd)/scripts/install-deps.sh"

dir=build/release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTRIVO_TESTS=OFF -DSTRIVO_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$dir" --target Strivo strivo-devices

exec "$dir/bin/Strivo" "$@"
