#!/usr/bin/env bash
# Measures the real program's tick rate and CPU use under a virtual display, the emulator at
# a 1 ms period, the five channel indicators shown: with no formulas, with five formulas and
# six outputs, and with the detail log recording at "MAX" besides.
#   bash bench/tick_rate/run.sh [build folder] [baseline build folder] [seconds]
# Given a baseline build (main's, before a change), both programs are measured in turns on
# the same display and their figures printed side by side. Every thread of the program
# counts; the display server's own work does not.
set -euo pipefail
build="${1:-build}"
baseline="${2:-}"
seconds="${3:-10}"
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
start_xvfb 1920x1080x24 || { echo "Xvfb did not start" >&2; exit 1; }
display="$DISPLAY"
xvfb=$XVFB_PID
out="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$out"' EXIT

measure() {  # name, build folder
  echo "== $1: $2"
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "$2/bench/tick_rate/bench_tick_rate" \
    --seconds "$seconds" --indicators --detail 2>/dev/null | tee "$out/$1"
}

[ -n "$baseline" ] && measure today "$baseline"
measure new "$build"

[ -n "$baseline" ] || exit 0
echo
echo "Indicators shown, emulator at 1 ms: today beside new"
printf '  %-46s %22s %22s\n' "" "today" "new"
grep -o '^[^:]*: [0-9]* ticks per second, CPU use [0-9.]*%' "$out/new" |
  while IFS= read -r line; do
    phase="${line%%:*}"
    old="$(grep -o "^$phase: [0-9]* ticks per second, CPU use [0-9.]*%" "$out/today" || true)"
    fmt() { sed -E 's/^[^:]*: ([0-9]+) ticks per second, CPU use ([0-9.]+%)/\1 ticks\/s at \2/'; }
    printf '  %-46s %22s %22s\n' "$phase" "$(echo "${old:-n/a}" | fmt)" "$(echo "$line" | fmt)"
  done
