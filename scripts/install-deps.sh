#!/usr/bin/env bash
# Installs the Debian 12 packages Quillet needs to build, run and test.
set -euo pipefail
PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-liberation poppler-utils xvfb xauth xdotool
  openbox x11-utils x11-apps trayer
  syncthing python3-pyatspi at-spi2-core dbus dbus-x11
  hyperfine time
  cups cups-client printer-driver-cups-pdf
  dpkg-dev file lintian appstream desktop-file-utils man-db librsvg2-bin
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# CUPS is installed for the printing tests, which start a private daemon of
# their own (scripts/cups-queue.sh). As root in a container or CI, the
# package's own daemon is kept from starting, so the ordinary test run still
# meets a machine without any print queue.
policy=/usr/sbin/policy-rc.d
added_policy=0
if [ "$(id -u)" -eq 0 ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' >"$policy"
  chmod 755 "$policy"
  added_policy=1
fi
trap '[ "$added_policy" -eq 0 ] || rm -f "$policy"' EXIT
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
