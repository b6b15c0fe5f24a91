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
# The desktop menu entry and icon, for this user.
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
icons=${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor
mkdir -p "$apps"
sed "s|@QUILLET_EXEC@|$dest/quillet|" "$here/resources/quillet.desktop" >"$apps/quillet.desktop"
for s in 16 32 48 64 128; do
  if [ -f "$here/resources/icons/quillet$s.xpm" ]; then
    mkdir -p "$icons/${s}x${s}/apps"
    cp "$here/resources/icons/quillet$s.xpm" "$icons/${s}x${s}/apps/quillet.xpm"
  fi
done
exec "$dest/quillet" "${@:2}"
