#!/usr/bin/env bash
# Takes the README's picture: the program on a private Xvfb, started in a content folder, with
# both panes shown, a word searched for and a topic open; the main window's pixels go to a PNG.
# The controls are found and pressed over the accessibility bus, wherever the skin puts them.
#
#   scripts/screenshot.sh PROGRAM CONTENT_FOLDER OUT.png
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PROGRAM CONTENT_FOLDER OUT.png" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
program=$(readlink -f "$1")
content=$(readlink -f "$2")
out=$(readlink -m "$3")

for n in $(seq 200 250); do
    grep -q "X11-unix/X$n\$" /proc/net/unix || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
done
fb=$(mktemp -d)
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -fbdir "$fb" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$fb"' EXIT
export DISPLAY=":$display"
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

mkdir -p "$(dirname "$out")"
# The picture is taken while the program still runs, inside the accessibility session.
export HANDBOOK_SHOT_PROGRAM=$program HANDBOOK_SHOT_CONTENT=$content HANDBOOK_SHOT_HERE=$here
export HANDBOOK_SHOT_SCREEN=$fb/Xvfb_screen0 HANDBOOK_SHOT_OUT=$out
frame=$(timeout 120 "$here/../tests/desktop/with-atspi.sh" bash -c '
    cd "$HANDBOOK_SHOT_CONTENT"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$HANDBOOK_SHOT_PROGRAM" >/dev/null 2>&1 &
    program=$!
    status=0
    frame=$(/usr/bin/python3 -W ignore "$HANDBOOK_SHOT_HERE/screenshot_drive.py" "$program") || status=$?
    [ $status -eq 0 ] && python3 "$HANDBOOK_SHOT_HERE/xwd_image.py" png "$HANDBOOK_SHOT_SCREEN" $frame "$HANDBOOK_SHOT_OUT"
    kill $program; wait $program 2>/dev/null
    echo "$frame"
    exit $status' | tail -n 1)
read -r _ _ w h <<<"$frame"
[ -n "${h:-}" ] || { echo "screenshot: no main window" >&2; exit 1; }
echo "screenshot: $out (${w}x${h})"
