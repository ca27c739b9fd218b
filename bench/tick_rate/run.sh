#!/usr/bin/env bash
# Measures the real program's tick rate under a virtual display, with the five channel
# indicators hidden and then shown:
#   bash bench/tick_rate/run.sh [build folder]
set -euo pipefail
build="${1:-build}"
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
start_xvfb 1920x1080x24 || { echo "Xvfb did not start" >&2; exit 1; }
display="$DISPLAY"
xvfb=$XVFB_PID
trap 'kill $xvfb 2>/dev/null || true' EXIT
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/tick_rate/bench_tick_rate" --seconds 10
echo
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/tick_rate/bench_tick_rate" --seconds 10 --indicators
