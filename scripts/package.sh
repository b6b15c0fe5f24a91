#!/usr/bin/env bash
# Builds the Debian package quillet_<version>_amd64.deb and prints its path.
#   bash scripts/package.sh [BUILD_FOLDER]
# Without a folder it builds the program alone (no tests) in build-package/,
# Release, with Debian's optimisation and hardening flags. A folder already
# configured (as scripts/test.sh passes its build/) is reused as it is, so
# nothing is compiled twice; only its install layout is switched to the
# package's while packing. The package is left in BUILD_FOLDER/deb/.
# Needs cmake, g++, Qt 6 and dpkg-dev (for dpkg-shlibdeps): scripts/install-deps.sh --package.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-package}")
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
options=(-DQUILLET_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr)
restore=()
if [ -f "$build/CMakeCache.txt" ]; then
  # A tree of another use gets its own install layout back afterwards.
  cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
  if [ "$(cached QUILLET_PACKAGE)" != ON ]; then
    restore=(-DQUILLET_PACKAGE=OFF "-DCMAKE_INSTALL_PREFIX=$(cached CMAKE_INSTALL_PREFIX)")
  fi
else
  # All of Debian's hardening (also -z now); dpkg-buildflags maps the source
  # folder away from the debugging paths when run there.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cd "$here"
  # Optimised as Debian builds its packages: -O2 from dpkg-buildflags, not
  # CMake's Release -O3.
  options+=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DQUILLET_TESTS=OFF
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
fi
cmake -S "$here" -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$jobs" --target quillet
rm -rf "$build/deb"
# dpkg-shlibdeps reads the program's links; cpack itself leaves the files
# owned by root and the folders at 0755 whoever runs it.
(cd "$build" && cpack -G DEB -B "$build/deb" >/dev/null)
[ ${#restore[@]} -eq 0 ] || cmake -S "$here" -B "$build" "${restore[@]}" >/dev/null
deb=$(ls "$build"/deb/quillet_*_amd64.deb)
echo "$deb"
