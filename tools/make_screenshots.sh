#!/usr/bin/env bash
# Takes the pictures in docs/: the main window on a small sample notebook
# (docs/screenshot.png) and the About box over it (docs/about.png), then the
# same on a screen that scales by 2 (QT_SCALE_FACTOR=2: docs/screenshot@2x.png,
# docs/about@2x.png). The real program runs on a virtual screen and is driven
# by keys, as a user would.
#
# Needs a built program (default build/quillet), xvfb-run, xdotool, xwininfo
# and ImageMagick. A window manager gives the windows their frames: IceWM when
# installed (it honours a dialog's missing minimise and maximise boxes), else
# Openbox, else none.
#   bash tools/make_screenshots.sh [path/to/quillet]
# XVFB_SERVER_NUM picks the first X display number tried (xvfb-run's -n).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$here/build/quillet}")
# A fixed, readable folder: its path shows in the status line.
work=${TMPDIR:-/tmp}/quillet-sample
rm -rf "$work"
trap 'rm -rf "$work"' EXIT

# The program and its data live in one folder, as installed.
mkdir -p "$work/Quillet"
cp "$exe" "$work/Quillet/quillet"
cp "$here/resources/Quillet.hlp" "$work/Quillet/"
python3 - "$work/Quillet" <<'PY'
import os, struct, sys

# (depth, caption, text)
NOTES = [
    (0, "ToDo", "Renew the car insurance before the 14th\r\nBook the boiler service\r\nReturn the library books\r\n"),
    (1, "Garden", "Cut back the roses\r\nOrder compost, 6 bags\r\nFix the gate latch\r\n"),
    (1, "Car", "Tyres: 205/55 R16, front pair worn\r\nNext MOT: March\r\n"),
    (0, "Recipes", ""),
    (1, "Bread", "500 g strong white flour\r\n7 g dried yeast\r\n10 g salt\r\n320 ml warm water\r\n"),
    (1, "Lentil soup",
     "Lentil soup (serves 4)\r\n"
     "\r\n"
     "1 onion, chopped\r\n"
     "2 carrots, diced\r\n"
     "2 cloves of garlic\r\n"
     "200 g red lentils, rinsed\r\n"
     "1 litre vegetable stock\r\n"
     "1 tsp ground cumin\r\n"
     "Juice of half a lemon\r\n"
     "\r\n"
     "Soften the onion and carrots in a little oil.\r\n"
     "Add the garlic and cumin, stir for a minute.\r\n"
     "Add the lentils and stock, simmer for 20 minutes.\r\n"
     "Blend half of it, season, finish with the lemon juice.\r\n"),
    (1, "Pancakes", "100 g flour\r\n2 eggs\r\n300 ml milk\r\n"),
    (0, "ISP Accounts", "Support line: 0800 123 456\r\nAccount no. 4471-2290\r\n"),
    (0, "Email Accounts", "Incoming: imap.example.net, port 993\r\nOutgoing: smtp.example.net, port 587\r\n"),
    (0, "Addresses", ""),
    (1, "Family", "Anna and Tom\r\n12 Mill Lane\r\nLittle Hadham\r\n"),
    (1, "Doctor", "Dr Patel, Elm Street Surgery\r\nAppointments 8:00 - 18:00\r\n"),
    (0, "Misc", "Wi-Fi at the cottage: bluebell-guest\r\n"),
]

def s(b):
    b = b.encode("utf-8")
    return struct.pack("<I", len(b)) + b

root = sys.argv[1]
os.makedirs(os.path.join(root, "Text Files"))
tree = b""
for i, (depth, caption, text) in enumerate(NOTES):
    rest = NOTES[i + 1:]
    children = bool(rest) and rest[0][0] > depth
    last = True
    for d, _, _ in rest:
        if d < depth:
            break
        if d == depth:
            last = False
            break
    name = caption + ".txt"
    tree += bytes([(1 if children else 0) | (2 if last else 0)]) + s(caption) + s(name)
    if text:
        with open(os.path.join(root, "Text Files", name), "wb") as f:
            f.write(text.encode("utf-8"))
with open(os.path.join(root, "ztree.dat"), "wb") as f:
    f.write(tree)
PY

cat >"$work/drive.sh" <<'SH'
set -euo pipefail
dir=$1 out=$2 suffix=$3
if command -v icewm >/dev/null; then
  mkdir -p "$dir/../icewm"
  printf 'TitleButtonsLeft="s"\nTitleButtonsRight="xmi"\nShowTaskBar=0\n' >"$dir/../icewm/preferences"
  printf 'Theme="CrystalBlue/default.theme"\n' >"$dir/../icewm/theme"
  ICEWM_PRIVCFG="$dir/../icewm" icewm >/dev/null 2>&1 &
  sleep 2
elif command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  sleep 1
fi
"$dir/quillet" & app=$!
win=$(xdotool search --sync --onlyvisible --name '^Quillet$' | head -1)
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
key() { xdotool key --delay 120 "$@"; sleep 0.3; }
# In the tree: open ToDo, go down to Recipes, open it and pick the soup.
key Right Down Down Down Right Down Down
sleep 1
# Into the editor: select the ingredients, from the onion to the stock.
key Tab ctrl+Home Down Down shift+Down shift+Down shift+Down shift+Down shift+Down
sleep 1
# The window's place on the screen, with its frame where there is one.
shot() {
  local id=$1 file=$2 x y w h l=0 r=0 t=0 b=0
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print "x="$NF} /Absolute upper-left Y/{print "y="$NF} /Width:/{print "w="$NF} /Height:/{print "h="$NF}')"
  ext=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$ext" ] && IFS=, read -r l r t b <<<"$ext"
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$file"
}
shot "$win" "$out/screenshot$suffix.png"
# Help > About...
key alt+h Down Return
xdotool search --sync --onlyvisible --name '^About Quillet$' >/dev/null
sleep 1
shot "$win" "$out/about$suffix.png"
key Return
sleep 0.5
kill "$app"; wait "$app" || true
SH

server=${XVFB_SERVER_NUM:-99}
# Each run starts from the notebook as made here, not as the run before left it.
cp -a "$work/Quillet" "$work/pristine"
xvfb-run -a -n "$server" -s "-screen 0 1024x768x24" bash "$work/drive.sh" "$work/Quillet" "$work" ""
# The same pictures with every size doubled, on a screen twice as large.
rm -rf "$work/Quillet" && cp -a "$work/pristine" "$work/Quillet"
QT_SCALE_FACTOR=2 xvfb-run -a -n "$server" -s "-screen 0 2048x1536x24" bash "$work/drive.sh" "$work/Quillet" "$work" "@2x"
cp "$work/screenshot.png" "$work/about.png" "$work/screenshot@2x.png" "$work/about@2x.png" "$here/docs/"
echo "docs/screenshot.png, docs/about.png and their @2x forms written"
