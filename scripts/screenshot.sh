#!/usr/bin/env bash
# Draws the README's pictures: doc/screenshot.png, the main window with a
# swiped card, on Qt's offscreen platform (no display needed), and
# doc/strivo-qualify-report.png, the HTML report of the CI plan in
# strivo-qualify(1), as headless Chromium shows it. Builds in build/test with
# the settings of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh" --tests

dir=build/test
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTRIVO_WERROR=ON >/dev/null
cmake --build "$dir" --target make_screenshot strivo-qualify
"$dir/doc/make_screenshot" doc/screenshot.png
echo "wrote doc/screenshot.png"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -n '/^\.SH EXAMPLES/,/^\.SH SEE/p' desktop/man/strivo-qualify.1.in |
  awk '/^\.EX/ { n++; next } /^\.EE/ { if (n == 1) exit } n == 1 { print }' >"$work/ci-plan.toml"
(cd "$work" && "$OLDPWD/$dir/bin/strivo-qualify" --html report.html ci-plan.toml >/dev/null 2>&1) || true
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1000,1000 \
  --screenshot="$(pwd)/doc/strivo-qualify-report.png" "file://$work/report.html" >/dev/null 2>&1
echo "wrote doc/strivo-qualify-report.png"
