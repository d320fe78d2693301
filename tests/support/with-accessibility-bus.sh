#!/usr/bin/env bash
# Runs a test program as a screen reader would find it: on a private session
# bus with the accessibility bus started and switched on. Qt sends its
# accessibility events only while such a bus says a reader listens.
# Without the bus launcher the program runs as it is.
set -euo pipefail
launcher=/usr/libexec/at-spi-bus-launcher
if [[ ! -x $launcher ]] || ! command -v dbus-run-session >/dev/null; then
    exec "$@"
fi
exec dbus-run-session -- bash -c '
    "$0" --launch-immediately >/dev/null 2>&1 &
    launcher_pid=$!
    trap "kill $launcher_pid 2>/dev/null || true" EXIT
    # The launcher registers its name on the bus as it starts.
    for _ in $(seq 100); do
        if dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus \
            org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
            string:IsEnabled variant:boolean:true >/dev/null 2>&1; then
            break
        fi
        sleep 0.1
    done
    "${@}"
' "$launcher" "$@"
