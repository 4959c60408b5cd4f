#!/usr/bin/env bash
# The package check of CI: builds the Debian package (scripts/package.sh),
# installs it with apt, works the installed programs from /usr alone (no
# display, then Qt's offscreen platform), validates the installed desktop
# files, removes the package and checks that nothing of it is left in /usr.
# Everything the package holds is found from its own file list, so files
# added to the package later are checked too. Needs root or sudo; refuses to
# run where the package is installed already, since it removes it at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

fail() {
  echo "check-package: $*" >&2
  exit 1
}

if dpkg-query -W -f='${Status}' strivo 2>/dev/null | grep -q "install ok installed"; then
  fail "the strivo package is installed on this machine; this check installs and removes it, so remove it first (apt-get remove strivo)"
fi

deb=$(scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "no package was built"
echo "== $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb"

# The package's paths, without the leading "." (directories end in "/").
mapfile -t paths < <(dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }')
existed=()
for p in "${paths[@]}"; do
  if [ -e "$p" ]; then existed+=("$p"); fi
done

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove --purge -y -qq strivo >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== installing"
installed=1
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$deb" >/dev/null 2>"$work/apt.err" ||
  { cat "$work/apt.err" >&2; fail "apt-get could not install the package"; }

echo "== installed files"
for p in "${paths[@]}"; do
  case "$p" in
    */) [ -d "$p" ] || fail "$p was not installed" ;;
    *) [ -f "$p" ] || fail "$p was not installed" ;;
  esac
done
for p in "${paths[@]}"; do
  case "$p" in
    */) ;;
    /usr/share/applications/*.desktop)
      desktop-file-validate "$p"
      icon=$(sed -n 's/^Icon=//p' "$p")
      exec_prog=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$p")
      [ -x "/usr/bin/$exec_prog" ] || fail "$p starts $exec_prog, which is not in /usr/bin"
      ls /usr/share/icons/hicolor/*/apps/"$icon".* >/dev/null 2>&1 || fail "$p shows icon $icon, which is not installed"
      ;;
    /usr/share/metainfo/*.xml)
      appstreamcli validate --no-net "$p" >/dev/null || appstreamcli validate --no-net "$p"
      ;;
    /usr/bin/*)
      # Every program finds its libraries and has its manual page.
      # (The whole output first: grep -q could end the pipe early.)
      libs="$(ldd "$p")"
      if grep -q "not found" <<<"$libs"; then
        echo "$libs"
        fail "$p misses a library"
      fi
      man -w "$(basename "$p")" >/dev/null || fail "$p has no manual page"
      ;;
  esac
done

# The programs, run from /usr with a clean environment: no display, no Qt
# platform, a home and registry of their own, nothing from the build tree.
mkdir -p "$work/home" "$work/data" "$work/run"
chmod 700 "$work/run"
run() {
  (cd / && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" \
    "$@")
}
store="$work/data/strivo/registry.reg"

echo "== the reader library from /usr"
lib=$(printf '%s\n' "${paths[@]}" | grep '/libstrivo-msr\.so\.1$') || fail "the package holds no libstrivo-msr.so.1"
# (Outputs are read whole before grep: grep -q would stop reading early,
# and the writer's broken pipe would fail the pipeline.)
dynamic=$(readelf -d "$lib")
grep -q 'Library soname: \[libstrivo-msr\.so\.1\]' <<<"$dynamic" || fail "$lib is not named by the SONAME libstrivo-msr.so.1"
cache=$(/sbin/ldconfig -p)
grep -q 'libstrivo-msr\.so\.1 ' <<<"$cache" || fail "the dynamic linker's cache does not know libstrivo-msr.so.1"
# The README's example, built with the installed headers and pkg-config's
# flags alone, swipes the simulated reader.
# shellcheck disable=SC2046
c++ -std=c++17 tests/strivo-msr/install/readme_example.cpp $(pkg-config --cflags --libs strivo-msr) -o "$work/example" ||
  fail "the README example does not build against the installed library"
said=$(run "$work/example") || fail "the README example built against /usr failed"
[ "$said" = "card 4111111111111111" ] || fail "the README example built against /usr said \"$said\" instead of reading its card"

echo "== Strivo /RegServer and /UnregServer without a display"
run timeout 60 /usr/bin/Strivo /RegServer || fail "Strivo /RegServer failed"
grep -q 'Strivo.EXE' "$store" || fail "Strivo /RegServer recorded no AppID entry"
run timeout 60 /usr/bin/Strivo /UnregServer || fail "Strivo /UnregServer failed"
if grep -q 'Strivo.EXE' "$store"; then fail "Strivo /UnregServer left the AppID entry"; fi

echo "== strivo-devices list"
run timeout 60 /usr/bin/strivo-devices list || fail "strivo-devices list failed"

echo "== strivo-swipe --version, and an unknown reader"
run timeout 60 /usr/bin/strivo-swipe --version || fail "strivo-swipe --version failed"
rc=0
run timeout 60 /usr/bin/strivo-swipe NoSuchReader 2>"$work/swipe.err" || rc=$?
[ "$rc" = 1 ] || fail "strivo-swipe on an unknown reader ended with exit code $rc instead of 1"
grep -q 'strivo-devices list' "$work/swipe.err" || fail "strivo-swipe on an unknown reader did not say how to find the names: $(cat "$work/swipe.err")"

echo "== strivo-qualify: the manual page's CI plan on the simulated reader"
# The plan is the manual page's own example, so the page cannot drift from
# what the installed program takes.
zcat /usr/share/man/man1/strivo-qualify.1.gz | sed -n '/^\.SH EXAMPLES/,/^\.SH SEE/p' |
  awk '/^\.EX/ { n++; next } /^\.EE/ { if (n == 1) exit } n == 1 { print }' >"$work/ci-plan.toml"
[ -s "$work/ci-plan.toml" ] || fail "strivo-qualify(1) shows no plan"
rc=0
run timeout 120 /usr/bin/strivo-qualify --junit "$work/results.xml" "$work/ci-plan.toml" >"$work/qualify.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "strivo-qualify on the manual page's plan ended with exit code $rc: $(cat "$work/qualify.out")"
grep -q 'verdict: PASS' "$work/qualify.out" || fail "strivo-qualify gave no verdict: $(cat "$work/qualify.out")"
grep -q '<testsuites name="strivo-qualify"' "$work/results.xml" || fail "strivo-qualify wrote no JUnit results"
[ -f /usr/share/doc/strivo/strivo-qualify-results.schema.json ] || fail "the JSON schema of strivo-qualify's results is not installed"

echo "== Strivo on the offscreen platform for a few seconds"
rc=0
run QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/Strivo || rc=$?
[ "$rc" = 124 ] || fail "the console ended by itself with exit code $rc instead of running until it was ended"
shown="$(run timeout 60 /usr/bin/strivo-devices show QuellorUSBMiniMSR)" || true
grep -q 'Strivo.SimulatedMSR' <<<"$shown" || fail "the first start did not register the simulated reader"

echo "== removing"
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove --purge -y -qq strivo >/dev/null
installed=0
left=()
for p in "${paths[@]}"; do
  [ -e "$p" ] || continue
  keep=0
  for e in "${existed[@]}"; do
    if [ "$e" = "$p" ]; then keep=1; fi
  done
  [ "$keep" = 1 ] || left+=("$p")
done
mapfile -t strays < <(find /usr -iname '*strivo*' 2>/dev/null)
if [ ${#left[@]} -gt 0 ] || [ ${#strays[@]} -gt 0 ]; then
  printf '  %s\n' "${left[@]}" "${strays[@]}" >&2
  fail "the package left these in /usr"
fi
echo "== package check passed: installed, run from /usr and removed without a trace"
