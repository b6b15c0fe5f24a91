#!/usr/bin/env bash
# Black-box test of the Debian package: builds it (reusing the build folder
# given, default build/), checks it with lintian and appstreamcli, installs it
# with apt-get, reads the manual page, validates the menu entry, starts the
# program through the menu entry's Exec line as an ordinary user (nobody, with
# a fresh home) on the offscreen platform, waits for the notebook in
# ~/.local/share/Quillet/, ends it with SIGTERM, does the same as root (whose
# notebook goes to its own data folder, never /usr/bin), and removes the package:
# every file it installed must be gone and every note still there.
#   bash scripts/package-test.sh [BUILD_FOLDER]
# Installs and removes the package on this machine, so it runs as root (or
# through sudo). A quillet package installed before is replaced and then
# removed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build}")
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
fail() {
  echo "!! package test: $*" >&2
  exit 1
}

deb=$(bash "$here/scripts/package.sh" "$build" | tail -n 1)
echo "-- package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Section Priority Maintainer
for p in qt6-wayland qt6-translations-l10n; do
  dpkg-deb --field "$deb" Recommends | tr ',' '\n' | grep -qx " *$p *" || fail "the package does not recommend $p"
done

work=$(mktemp -d)
home=""
pid=""
cleanup() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
  [ -z "$home" ] || $SUDO rm -rf "$home"
}
trap cleanup EXIT

echo "-- lintian"
# Warnings are shown but only an error fails; lintian complains when run as
# root, which CI does.
rc=0
lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1 || rc=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$rc" -eq 0 ] || fail "lintian found an error"

echo "-- install"
$SUDO apt-get install -y -qq --reinstall "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
dpkg-query -L quillet | sort >"$work/installed"
for f in /usr/bin/quillet /usr/share/quillet/Quillet.hlp /usr/share/quillet/Quillet_de.hlp \
  /usr/share/applications/quillet.desktop \
  /usr/share/icons/hicolor/scalable/apps/quillet.svg /usr/share/icons/hicolor/48x48/apps/quillet.png \
  /usr/share/metainfo/org.quillet.Quillet.metainfo.xml; do
  [ -f "$f" ] || fail "$f was not installed"
done
# A minimal system (a slim container) may tell dpkg to leave out manual pages
# and documentation; then the page is read from the package itself.
man_excluded=0
excluded() { grep -qsE "^path-exclude[= ]+$1\\*\\s*$" /etc/dpkg/dpkg.cfg.d/*; }
for f in /usr/share/man/man1/quillet.1.gz /usr/share/doc/quillet/copyright /usr/share/doc/quillet/changelog.gz; do
  if [ ! -f "$f" ]; then
    excluded "${f%/*/*}/" || excluded "${f%/*}/" || fail "$f was not installed"
    echo "   $f left out by this system's dpkg configuration"
    case $f in */man/*) man_excluded=1 ;; esac
  fi
done

echo "-- metadata, menu entry, icon and manual page"
appstreamcli validate --no-net /usr/share/metainfo/org.quillet.Quillet.metainfo.xml || fail "appstreamcli validate"
desktop-file-validate /usr/share/applications/quillet.desktop || fail "desktop-file-validate"
rsvg-convert -w 256 -h 256 /usr/share/icons/hicolor/scalable/apps/quillet.svg -o "$work/icon.png" ||
  fail "the scalable icon does not render"
if [ "$man_excluded" -eq 0 ]; then
  [ "$(man -w quillet)" = /usr/share/man/man1/quillet.1.gz ] || fail "man -w quillet: $(man -w quillet 2>&1)"
  MANWIDTH=80 man -P cat quillet >"$work/man.txt" 2>"$work/man.err" || fail "man quillet: $(cat "$work/man.err")"
else
  dpkg-deb -x "$deb" "$work/unpacked"
  MANWIDTH=80 man -P cat -l "$work/unpacked/usr/share/man/man1/quillet.1.gz" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man quillet: $(cat "$work/man.err")"
fi
[ ! -s "$work/man.err" ] || fail "man quillet warns: $(cat "$work/man.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES KEYS; do
  grep -q "^$section" "$work/man.txt" || fail "the manual page has no $section"
done
head -n 8 "$work/man.txt"

# The menu entry's command, as a desktop runs it: TryExec found on PATH, and
# the Exec line without its field codes (it has no quoting to undo).
path=/usr/local/bin:/usr/bin:/bin
entry_value() { sed -n "s/^$1=//p" /usr/share/applications/quillet.desktop | head -n 1; }
try_exec=$(entry_value TryExec)
read -r -a command <<<"$(entry_value Exec | sed 's/%[fFuUdDnNickvm]//g')"
[ "$(PATH=$path command -v "$try_exec")" = /usr/bin/quillet ] || fail "TryExec=$try_exec is not /usr/bin/quillet"
[ "$(PATH=$path command -v "${command[0]}")" = /usr/bin/quillet ] || fail "Exec=${command[*]} does not start /usr/bin/quillet"

echo "-- --version, --help and a start from the menu entry as nobody, in a fresh home"
home=$(mktemp -d /tmp/quillet-home.XXXXXX)
chmod 755 "$home"
$SUDO chown nobody:nogroup "$home"
notebook=$home/.local/share/Quillet
# A command line, not a function, so the program started in the background
# is the process $! names (setpriv and env replace themselves).
as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
  env -i HOME="$home" PATH="$path" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8)
[ -z "$SUDO" ] || as_user=("$SUDO" "${as_user[@]}")
as_user() { "${as_user[@]}" "$@"; }
version=$(dpkg-deb --field "$deb" Version)
[ "$(as_user quillet --version)" = "quillet $version" ] || fail "quillet --version: $(as_user quillet --version 2>&1)"
as_user quillet --help | grep -qxF "This start would use: $notebook/" ||
  fail "quillet --help names another notebook: $(as_user quillet --help 2>&1 | tail -n 1)"
"${as_user[@]}" "${command[@]}" >"$work/quillet.log" 2>&1 &
pid=$!
# The notebook folder is made (and claimed) at the start; the tree file and
# the shown note's file are written at the end, the notes never opened have
# no file until they hold text.
for _ in $(seq 1 300); do
  [ ! -d "$notebook" ] || break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -d "$notebook" ] || { cat "$work/quillet.log"; fail "no notebook folder $notebook after the start"; }
# SIGTERM closes the window the ordinary way (a signal during the start waits
# for the window): the program saves and exits 0.
$SUDO kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { cat "$work/quillet.log"; fail "quillet ended with status $rc after SIGTERM"; }
kept=("$notebook/ztree.dat" "$notebook/zoptions.dat" "$notebook/Text Files/ToDo.txt")
for f in "${kept[@]}"; do
  [ -f "$f" ] || fail "no $f after the end"
  [ "$(stat -c %U "$f")" = nobody ] || fail "$f is not the user's own"
done
for caption in ToDo "ISP Accounts" "Email Accounts" "Message Boards" Addresses Misc; do
  grep -aqF "$caption" "$notebook/ztree.dat" || fail "the tree file has no default note $caption"
done
ls -l "$notebook" "$notebook/Text Files"

echo "-- a start as root keeps root's notebook in root's own data folder, never beside the program"
root_home=$(mktemp -d /tmp/quillet-root.XXXXXX)
as_root=(env -i HOME="$root_home" PATH="$path" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8)
[ -z "$SUDO" ] || as_root=("$SUDO" "${as_root[@]}")
root_notebook=$root_home/.local/share/Quillet
"${as_root[@]}" quillet --help | grep -qxF "This start would use: $root_notebook/" ||
  fail "quillet --help as root names another notebook: $("${as_root[@]}" quillet --help 2>&1 | tail -n 1)"
"${as_root[@]}" quillet >"$work/root.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  [ ! -d "$root_notebook" ] || break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 0.5
$SUDO kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { cat "$work/root.log"; fail "quillet as root ended with status $rc after SIGTERM"; }
[ -f "$root_notebook/ztree.dat" ] || { cat "$work/root.log"; fail "no notebook in $root_notebook after a start as root"; }
for f in /usr/bin/ztree.dat /usr/bin/zoptions.dat "/usr/bin/Text Files"; do
  [ ! -e "$f" ] || fail "a start as root left $f beside the program"
done
$SUDO rm -rf "$root_home"

echo "-- remove"
$SUDO apt-get remove -y -qq quillet >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
left=()
while IFS= read -r f; do
  # A folder is the package's alone when its name says so; shared ones
  # (/usr/share/icons/...) stay.
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    case $f in */quillet) [ ! -e "$f" ] || left+=("$f") ;; esac
  elif [ -e "$f" ] || [ -L "$f" ]; then
    left+=("$f")
  fi
done <"$work/installed"
[ ${#left[@]} -eq 0 ] || fail "left after apt-get remove: ${left[*]}"
for f in "${kept[@]}"; do [ -f "$f" ] || fail "$f went with the package"; done
echo "-- the package installs, starts and removes cleanly ($(wc -l <"$work/installed") paths)"
