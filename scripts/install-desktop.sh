#!/usr/bin/env bash
# Adds Quillet to this user's desktop: the menu entry, which starts the program
# installed in the folder given, and the icon in the hicolor theme.
#   bash scripts/install-desktop.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dest=$(cd "$1" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
apps=$data/applications
icons=$data/icons/hicolor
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
mkdir -p "$apps"
while IFS= read -r line; do
  line=${line//@QUILLET_EXEC@/"$exe"}
  printf '%s\n' "${line//@QUILLET_PATH@/"$path"}"
done <"$here/resources/quillet.desktop" >"$apps/quillet.desktop"
# PNG, which every desktop reads; an XPM left by an older install goes.
for s in 16 32 48 64 128; do
  mkdir -p "$icons/${s}x${s}/apps"
  cp "$here/resources/icons/quillet$s.png" "$icons/${s}x${s}/apps/quillet.png"
  rm -f "$icons/${s}x${s}/apps/quillet.xpm"
done
# A theme cache that exists must list the new icon, or desktops keep missing it.
if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
  gtk-update-icon-cache -q -f -t "$icons" || true
fi
