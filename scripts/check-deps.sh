#!/usr/bin/env bash
# Checks that the run command installs no test tool: neither the packages of
# scripts/install-deps.sh that only the tests need, nor any compiler test lab
# (GoogleTest, clang, lintian, Xvfb, CUPS, ...), also not through a dependency.
# Reads the packages' dependencies from apt's cache; installs nothing.
#   bash scripts/check-deps.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t run < <(bash "$here/scripts/install-deps.sh" --list)
mapfile -t all < <(bash "$here/scripts/install-deps.sh" --test --list)
# Everything the run command's packages depend on, to the end (recommended
# packages are left out, as install-deps.sh leaves them out).
mapfile -t closure < <(apt-cache depends --recurse --important "${run[@]}" | grep -v '^ ' | grep -v '^<' | sort -u)
if [ ${#closure[@]} -lt ${#run[@]} ]; then
  echo "check-deps: apt knows too few of the run command's packages (${#closure[@]}); run apt-get update" >&2
  exit 1
fi
declare -A in_run=() test_only=()
for p in "${run[@]}"; do in_run[$p]=1; done
for p in "${all[@]}"; do [ -n "${in_run[$p]:-}" ] || test_only[$p]=1; done
# Tools whatever their package's version: test frameworks, compilers beyond
# g++, checkers, X servers for tests, print servers.
tools='^(libgtest-dev|googletest|libgmock-dev|libbenchmark-dev|clang|clang-[0-9]+|libclang-rt-[0-9]+-dev|llvm|llvm-[0-9]+|lintian|xvfb|xserver-xorg-core|cups|cups-daemon|cups-client|printer-driver-cups-pdf|openbox|xdotool|trayer|weston|syncthing|hyperfine)$'
found=()
for p in "${closure[@]}"; do
  if [[ $p =~ $tools ]] || [ -n "${test_only[$p]:-}" ]; then
    found+=("$p")
  fi
done
if [ ${#found[@]} -gt 0 ]; then
  echo "!! check-deps: the run command would install test tools: ${found[*]}" >&2
  exit 1
fi
echo "check-deps: the run command's ${#run[@]} packages (${#closure[@]} with their dependencies) hold no test tool"
