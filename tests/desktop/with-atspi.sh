#!/usr/bin/env bash
# Runs a command on a private D-Bus session with the accessibility bus started, as a desktop
# with a screen reader would have it. Needs DISPLAY (the registry sends key events through X).
set -euo pipefail
exec dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    # Until the accessibility bus answers; the bound only turns a launcher that never comes up
    # into a clear failure.
    ready=
    for _ in $(seq 1 600); do
        if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1; then
            ready=1
            break
        fi
        sleep 0.1
    done
    if [ -z "$ready" ]; then
        echo "with-atspi: the accessibility bus did not answer" >&2
        exit 1
    fi
    "$@"' with-atspi "$@"
