#!/usr/bin/env bash
# Formats the project's C++ files with the house style (.clang-format).
#   scripts/format.sh          formats every .cpp and .h of the tree (tracked, or new and not
#                              ignored) in place
#   scripts/format.sh --check  changes nothing; lists the files that are not
#                              in the house style and exits 1 when there are any
# The test FormatCheck runs the check.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "format.sh: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || find src tests bench doc desktop -name '*.cpp' -print0 -o -name '*.h' -print0)

if [ "${1:-}" = "--check" ]; then
  # One run over every file; each place out of style is reported as
  # "file:line:col: error: code should be clang-formatted".
  report=$(clang-format --style=file --dry-run "${files[@]}" 2>&1) || true
  bad=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(error\|warning\): code should be clang-formatted.*/\1/p' | sort -u)
  if [ -n "$bad" ]; then
    printf 'not in the house style (scripts/format.sh formats them):\n' >&2
    printf '  %s\n' $bad >&2
    exit 1
  fi
  if printf '%s\n' "$report" | grep -q .; then
    printf '%s\n' "$report" >&2  # clang-format could not read its style or a file
    exit 2
  fi
  exit 0
fi
clang-format --style=file -i "${files[@]}"
