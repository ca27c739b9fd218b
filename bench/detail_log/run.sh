#!/usr/bin/env bash
# The detail log's measuring programs:
#   bash bench/detail_log/run.sh [build folder] [seconds of MAX]
set -euo pipefail
build="${1:-build}"
seconds="${2:-120}"
"$build/bench/detail_log/bench_detail_day"
# The first free display number: a taken one would make the program fail to connect.
n=80
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
display=":$n"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/detail_log/bench_detail_max" --seconds "$seconds"
