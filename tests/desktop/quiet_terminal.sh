#!/usr/bin/env bash
# The program started from a terminal prints nothing on a normal run: started on the sample
# handbook under the test's X server, it has written nothing to stdout or stderr by the time its
# main window is on screen (the splash screen closed, the start and help pages loaded behind it).
#
#   quiet_terminal.sh PROGRAM CONTENT_FOLDER
set -euo pipefail
program=$(readlink -f "$1")
content=$(readlink -f "$2")
caption='Электронный справочник "Самбрен"'
work=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    [ -z "$pid" ] || wait "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A desktop session has a runtime folder; without one the toolkit rightly warns.
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM QT_LOGGING_RULES
(cd "$content" && exec "$program") >"$work/out" 2>"$work/err" &
pid=$!

# The main window is the program's one window with the caption that stands for no other (the
# splash screen is transient for the application); it is mapped once the splash screen closes.
main_window_shown() {
    local w
    for w in $(xdotool search --name "$caption" 2>/dev/null); do
        xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'not found' || continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    done
    return 1
}

# A key closes the splash screen sooner than its timer.
shown=
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { echo "quiet_terminal: the program ended"; cat "$work/err"; exit 1; }
    if main_window_shown; then
        shown=1
        break
    fi
    xdotool key Return 2>/dev/null || true
    sleep 0.2
done
[ -n "$shown" ] || { echo "quiet_terminal: the main window never came on screen"; exit 1; }

if [ -s "$work/out" ] || [ -s "$work/err" ]; then
    echo "quiet_terminal: the program printed on a normal start:"
    sed 's/^/  /' "$work/out" "$work/err"
    exit 1
fi
echo "quiet_terminal: nothing printed"
