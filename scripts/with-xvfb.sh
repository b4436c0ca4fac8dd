#!/usr/bin/env bash
# Runs a command with a private Xvfb display, for tests registered with DISPLAY (they need real
# windows); XVFB_SCREEN sets its screen (1280x1024x24 unless given). Xvfb picks a free display
# itself (-displayfd) and writes its number once it accepts connections; if it exits or says
# nothing within the time limit, this fails with its log.
set -euo pipefail
timeout_seconds=${XVFB_TIMEOUT:-20}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
# The read ends at Xvfb's newline, at end of file when Xvfb exits without one (status 1), or at
# the time limit (status above 128).
display=
read_status=0
read -r -t "$timeout_seconds" display <"$work/displayfd" || read_status=$?
if [ -z "$display" ]; then
    if [ "$read_status" -gt 128 ]; then
        echo "with-xvfb: Xvfb gave no display within ${timeout_seconds} s; its output:" >&2
    else
        echo "with-xvfb: Xvfb exited before it was ready; its output:" >&2
    fi
    sed 's/^/  /' "$work/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$display" "$@"
