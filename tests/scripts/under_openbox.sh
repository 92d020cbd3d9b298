#!/bin/sh
# Runs a test program on an X server of its own (Xvfb, 1366x768) under the openbox window manager,
# so that windows get real frames as on the shops' desktops. Both end with the run.
set -eu
fifo_dir=$(mktemp -d)
trap 'kill "$wm" "$server" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$fifo_dir/display" &
server=$!
while [ ! -s "$fifo_dir/display" ]; do
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
DISPLAY=:$(cat "$fifo_dir/display")
export DISPLAY
openbox &
wm=$!
# openbox says it manages the screen by setting this on the root window.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.1
done
QT_QPA_PLATFORM=xcb "$@"
