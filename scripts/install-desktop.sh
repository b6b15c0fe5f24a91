#!/usr/bin/env bash
# Adds Quillet to this user's desktop: the menu entry, which starts the program
# installed in the folder given, and the icon in the hicolor theme. With
# --remove it takes them away again (the icon only once no other such entry
# needs it).
#   bash scripts/install-desktop.sh [--remove] FOLDER
#
# The entry has an id and a name of its own for each folder ("Quillet
# (~/Quillet)"), so it neither hides nor is hidden by the Debian package's
# entry (quillet.desktop, "Quillet"), which starts the installed program on its
# own notebook, nor by the entry of a copy in another folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
remove=0
if [ "${1:-}" = --remove ]; then
  remove=1
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--remove] FOLDER" >&2
  exit 2
fi
dest=$(cd "$1" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
apps=$data/applications
icons=$data/icons/hicolor
sizes=(16 32 48 64 128)
# A string value of a desktop entry: backslashes and control characters escaped.
string_value() {
  local s=${1//\\/\\\\}
  s=${s//$'\t'/\\t}
  s=${s//$'\n'/\\n}
  s=${s//$'\r'/\\r}
  printf '%s' "$s"
}
# The program's path as one argument of an Exec line, before the string
# escapes: quoted when it holds a blank or another reserved character.
exec_arg() {
  local s=${1//%/%%}
  case $s in
  *[[:space:]\"\'\\\>\<~\|\&\;\$\*\?\#\(\)\`]*)
    s=${s//\\/\\\\}
    s=${s//\"/\\\"}
    s=${s//\`/\\\`}
    s=${s//\$/\\\$}
    s="\"$s\""
    ;;
  esac
  printf '%s' "$s"
}
exe=$(string_value "$(exec_arg "$dest/quillet")")
path=$(string_value "$dest/quillet")
folder=$(string_value "$dest")
# The folder as the menu shows it: under the home folder, with "~".
shown=$dest
case $dest in "$HOME"/*) shown="~/${dest#"$HOME"/}" ;; esac
shown=$(string_value "$shown")
entry=$apps/quillet-$(printf '%s' "$dest" | cksum | cut -d ' ' -f 1).desktop

# The entries of this script name their folder in a key of their own.
entries_of_folders() {
  grep -lsx -e '^X-Quillet-Folder=.*' "$apps"/quillet-*.desktop || true
}
# An entry of an older version of this script had the package's id and hid
# its entry; it started the program in this folder.
old_entry=$apps/quillet.desktop
if [ -f "$old_entry" ] && grep -qxF "TryExec=$path" "$old_entry"; then
  rm -f "$old_entry"
fi

if [ "$remove" -eq 1 ]; then
  rm -f "$entry"
  if [ -z "$(entries_of_folders)" ]; then
    for s in "${sizes[@]}"; do rm -f "$icons/${s}x${s}/apps/quillet.png"; done
  fi
else
  mkdir -p "$apps"
  while IFS= read -r line; do
    case $line in
    Name=*) line="Name=Quillet ($shown)" ;;
    esac
    line=${line//@QUILLET_EXEC@/"$exe"}
    printf '%s\n' "${line//@QUILLET_PATH@/"$path"}"
  done <"$here/resources/quillet.desktop" >"$entry"
  printf 'X-Quillet-Folder=%s\n' "$folder" >>"$entry"
  # PNG, which every desktop reads; an XPM left by an older install goes.
  for s in "${sizes[@]}"; do
    mkdir -p "$icons/${s}x${s}/apps"
    cp "$here/resources/icons/quillet$s.png" "$icons/${s}x${s}/apps/quillet.png"
    rm -f "$icons/${s}x${s}/apps/quillet.xpm"
  done
fi
# A theme cache that exists must list the icons as they are, or desktops keep
# missing them (or showing a removed one).
if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
  gtk-update-icon-cache -q -f -t "$icons" || true
fi
