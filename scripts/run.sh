#!/usr/bin/env bash
# Builds Quillet, installs it into a folder of its own (default ~/Quillet) with
# its help file and desktop entry, and starts it there. The notes live in that
# folder, beside the program, so a rebuild or a clean of the source tree never
# touches them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-$HOME/Quillet}
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build-release" -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF >/dev/null
cmake --build "$here/build-release" -j"$(nproc)"
cmake --install "$here/build-release" --prefix "$dest" >/dev/null
bash "$here/scripts/install-desktop.sh" "$dest"
exec "$dest/quillet" "${@:2}"
