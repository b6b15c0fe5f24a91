#!/usr/bin/env bash
# Installs the Debian 12 packages Quillet needs, in three sets:
#   bash scripts/install-deps.sh            building and running Quillet (scripts/run.sh)
#   bash scripts/install-deps.sh --package  that, and building its Debian package (scripts/package.sh)
#   bash scripts/install-deps.sh --test     all that, and the test and CI kit (scripts/test.sh)
# With --list it prints the packages of the set, one a line, and installs
# nothing. scripts/check-deps.sh checks that the first set holds no test tool.
set -euo pipefail

# Building: the compiler, CMake, Qt 6's development files and its translation
# tools (lrelease, and the CMake rules that run it).
BUILD=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-tools-dev qt6-l10n-tools
)
# Running: the faces that stand in for the Windows fonts the windows name, Qt's
# own texts in the user's language, and Qt's platform for Wayland desktops
# (without it Quillet runs there through XWayland).
RUN=(
  fonts-liberation qt6-translations-l10n qt6-wayland
)
# Packing: dpkg-shlibdeps and dpkg-buildflags, and the file type check CPack uses.
PACKAGE=(
  dpkg-dev file
)
# Testing, only for scripts/test.sh:
TEST=(
  libgtest-dev libbenchmark-dev hyperfine time # unit tests and benchmarks
  clang libclang-rt-14-dev # the fuzz targets (libFuzzer)
  xvfb xauth xdotool openbox x11-utils x11-apps trayer # the X desktop tests
  weston # the Wayland desktop test
  dbus dbus-x11 at-spi2-core python3-pyatspi # the accessibility test
  syncthing # the sync test between two machines
  cups cups-client printer-driver-cups-pdf poppler-utils # printing to a private queue, reading PDFs
  lintian appstream desktop-file-utils man-db librsvg2-bin # the package test
)

set_name=run
list=0
for arg in "$@"; do
  case $arg in
  --list) list=1 ;;
  --package) set_name=package ;;
  --test) set_name=test ;;
  *)
    echo "usage: $0 [--package | --test] [--list]" >&2
    exit 2
    ;;
  esac
done
PACKAGES=("${BUILD[@]}" "${RUN[@]}")
case $set_name in
package) PACKAGES+=("${PACKAGE[@]}") ;;
test) PACKAGES+=("${PACKAGE[@]}" "${TEST[@]}") ;;
esac
if [ "$list" -eq 1 ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# The test kit's daemons (CUPS, syncthing, ...) are only ever started by the
# tests, privately. As root in a container or CI, the packages' own daemons are
# kept from starting, so the ordinary test run still meets a machine without
# any print queue.
policy=/usr/sbin/policy-rc.d
added_policy=0
if [ "$set_name" = test ] && [ "$(id -u)" -eq 0 ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' >"$policy"
  chmod 755 "$policy"
  added_policy=1
fi
trap '[ "$added_policy" -eq 0 ] || rm -f "$policy"' EXIT
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
