#!/usr/bin/env bash
# Builds the Debian package of Strivo with CPack from a Release build without
# tests and benchmarks (build/release, shared with scripts/run.sh) and prints
# the package file's path on its last line.
#   sudo apt-get install ./build/release/package/strivo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh" --package

dir=build/release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTRIVO_TESTS=OFF -DSTRIVO_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$dir"
rm -f "$dir"/package/strivo_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$(pwd)/$dir"/package/strivo_*.deb
