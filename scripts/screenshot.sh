#!/usr/bin/env bash
# Takes the README's picture: the program on a private Xvfb, started in a content folder, with
# both panes shown, a word searched for and a topic open; the main window's pixels go to a PNG.
#
#   scripts/screenshot.sh PROGRAM CONTENT_FOLDER OUT.png
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PROGRAM CONTENT_FOLDER OUT.png" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
program=$(readlink -f "$1")
content=$(readlink -f "$2")
out=$(readlink -m "$3")
title='Электронный справочник "Самбрен"'

for n in $(seq 200 250); do
    grep -q "X11-unix/X$n\$" /proc/net/unix || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
done
fb=$(mktemp -d)
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -fbdir "$fb" >/dev/null 2>&1 &
xvfb=$!
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$fb"
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

(cd "$content" && exec "$program") >/dev/null 2>&1 &
program_pid=$!

# The splash screen closes by itself; the main window comes after it.
window=
for _ in $(seq 1 60); do
    sleep 1
    window=$(timeout 5 xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
done
[ -n "$window" ] || { echo "screenshot: the main window did not appear" >&2; exit 1; }

click() { timeout 5 xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
click 40 22   # the contents button: the contents pane
click 88 22   # the search button: the search pane
click 540 83  # the search field (the search pane starts at x 488, below the 41-pixel toolbar)
timeout 10 xdotool type --delay 80 'насос'
click 600 121 # "Поиск"
click 80 160  # a topic in the contents
sleep 3       # the page renders
timeout 5 xdotool mousemove 0 0

eval "$(timeout 5 xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$out")"
python3 "$here/xwd_image.py" png "$fb/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT" "$out"
echo "screenshot: $out (${WIDTH}x${HEIGHT})"
