#!/usr/bin/env bash
# Builds Strivo with warnings as errors and runs every test under CTest.
#   scripts/test.sh             normal build in build/test
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build/asan
#   scripts/test.sh --tsan      ThreadSanitizer build in build/tsan of the reader library's
#                               threaded tests only (the control's and the Reader's)
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh" --tests

dir=build/test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTRIVO_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build/asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DSTRIVO_WERROR=ON -DSTRIVO_SANITIZE=ON -DSTRIVO_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

if [ "${1:-}" = "--tsan" ]; then
  # Qt is not built with ThreadSanitizer, so the programs that use it are
  # left out: the control's tests and the Reader's are where the threads meet.
  dir=build/tsan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTRIVO_WERROR=ON -DSTRIVO_TSAN=ON -DSTRIVO_BENCH=OFF)
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir" --target test_control test_facade
  "$dir/tests/test_control"
  "$dir/tests/test_facade"
  exit 0
fi

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
