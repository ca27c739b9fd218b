#!/usr/bin/env bash
# Measures the real program's tick rate under a virtual display, with the five channel
# indicators hidden and then shown:
#   bash bench/tick_rate/run.sh [build folder]
set -euo pipefail
build="${1:-build}"
# The first free display number: a taken one would make the program fail to connect.
n=80
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
display=":$n"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/tick_rate/bench_tick_rate" --seconds 10
echo
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/tick_rate/bench_tick_rate" --seconds 10 --indicators
