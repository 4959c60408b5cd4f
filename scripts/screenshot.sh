#!/usr/bin/env bash
# Draws doc/screenshot.png, the README's picture of the main window with a
# swiped card, on Qt's offscreen platform (no display needed). Builds in
# build/test with the settings of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh"

dir=build/test
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTRIVO_WERROR=ON >/dev/null
cmake --build "$dir" --target make_screenshot
"$dir/doc/make_screenshot" doc/screenshot.png
echo "wrote doc/screenshot.png"
