#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Strivo
# need; with --package also those that building and checking its Debian
# package need, with --tests those that only the tests need (scripts/test.sh
# passes it). Idempotent: prints nothing and installs nothing when all are
# there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  # The keyboard-wedge reader reads keys as the reader's keyboard layout
  # types them: libxkbcommon with the system's keymaps (xkb-data) and compose
  # tables for dead keys (libx11-data); libevdev names the keys in its
  # messages (KEY_F3).
  libxkbcommon-dev xkb-data libx11-data libevdev-dev
  # Capture files are JSON lines (nlohmann-json, header only: a build
  # dependency, nothing at run time).
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # strivo-qualify reads its plans with toml++ and writes its JSON results
  # with nlohmann-json.
  libtomlplusplus-dev nlohmann-json3-dev
  xvfb xauth
  # The keyboard and accessibility check (scripts/atspi-check.sh): a private
  # D-Bus session, the accessibility bus, Python's AT-SPI bindings and key
  # presses as X test events.
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 xdotool
  # The validators of the desktop entry, the AppStream metainfo and the
  # manual pages, which the tests run.
  desktop-file-utils appstream man-db
  # The house style of the C++ files, which a test checks; Python for the
  # tests of scripts/mutants.py.
  clang-format python3
)
for option in "$@"; do
  case "$option" in
    --package)
      # CPack's DEB generator computes the dependencies with dpkg-shlibdeps,
      # which reads the programs with file.
      packages+=(dpkg-dev file)
      ;;
    --tests)
      # The tests of strivo-qualify's reports: the JSON results against their
      # schema (python3-jsonschema), the JUnit XML against its schema
      # (xmllint), and the HTML page opened in headless Chromium, which is
      # large and which only the tests and the pictures need.
      packages+=(python3-jsonschema libxml2-utils chromium)
      ;;
    *)
      echo "install-deps.sh: unknown option $option (--package, --tests)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
