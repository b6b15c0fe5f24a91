#!/usr/bin/env bash
# Builds Quillet, installs it into a folder of its own (default ~/Quillet) with
# its help file and a menu entry of its own, "Quillet (~/Quillet)", and starts
# it there. The notes live in that folder, beside the program, so a rebuild or a
# clean of the source tree never touches them.
#   bash scripts/run.sh [FOLDER [ARGUMENTS...]]
#   bash scripts/run.sh --uninstall [FOLDER]
# --uninstall removes what the install put there (the program, its help, its
# menu entry and icons) and keeps the notes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# What the install put into the folder, one name a line: all of it goes at an
# uninstall, whatever a later version installs besides.
installed_list=.quillet-installed

# Names inside the folder, one a line, without "./" steps; a last line
# without a line end counts too.
folder_names() {
  local dest=$1 f
  while IFS= read -r f || [ -n "$f" ]; do
    f=${f//\/.\//\/}
    case $f in "$dest"/*) f=${f#"$dest"/} ;; esac
    f=${f#./}
    case $f in "" | /* | ..* | */..*) ;; *) printf '%s\n' "$f" ;; esac
  done
}

uninstall() {
  local dest=$1
  if [ ! -d "$dest" ]; then
    echo "run.sh: $dest is no folder" >&2
    exit 1
  fi
  dest=$(cd "$dest" && pwd)
  # The program holds a lock on its notebook folder while it runs.
  if ! flock -n "$dest" true; then
    echo "run.sh: Quillet is running in $dest; end it first" >&2
    exit 1
  fi
  local names=()
  if [ -f "$dest/$installed_list" ]; then
    mapfile -t names < <(folder_names "$dest" <"$dest/$installed_list")
  else
    names=(quillet Quillet.hlp)
  fi
  for name in "${names[@]}"; do
    rm -f "$dest/$name"
    # A folder of the install (translations/) goes once empty.
    case $name in */*) (cd "$dest" && rmdir -p --ignore-fail-on-non-empty "${name%/*}") || true ;; esac
  done
  rm -f "$dest/$installed_list"
  bash "$here/scripts/install-desktop.sh" --remove "$dest"
  echo "Quillet is uninstalled from $dest: the program, its help, its menu entry and its icons."
  if rmdir "$dest" 2>/dev/null; then
    echo "The folder was empty and is gone."
  else
    echo "Your notes stay in $dest (ztree.dat, zoptions.dat, Text Files/)."
  fi
}

if [ "${1:-}" = --uninstall ]; then
  uninstall "${2:-$HOME/Quillet}"
  exit 0
fi

dest=${1:-$HOME/Quillet}
bash "$here/scripts/install-deps.sh"
build=$here/build-release
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
cmake --install "$build" --prefix "$dest" >/dev/null
# The names installed now, with those of earlier installs.
{
  [ ! -f "$dest/$installed_list" ] || cat "$dest/$installed_list"
  echo
  cat "$build/install_manifest.txt"
} | folder_names "$dest" | sort -u >"$dest/$installed_list.new"
mv "$dest/$installed_list.new" "$dest/$installed_list"
bash "$here/scripts/install-desktop.sh" "$dest"

shown=$dest
case $dest in "$HOME"/*) shown="~/${dest#"$HOME"/}" ;; esac
echo "Quillet is installed in $shown/, with the menu entry \"Quillet ($shown)\"; its notes live there too."
if dpkg-query -W -f='${Status}' quillet 2>/dev/null | grep -q "install ok installed"; then
  echo "The Quillet package is installed as well: its menu entry \"Quillet\" and the command quillet keep their"
  echo "notes apart, in ~/.local/share/Quillet/. \"bash scripts/run.sh --uninstall${1:+ $1}\" removes this copy."
fi
exec "$dest/quillet" "${@:2}"
