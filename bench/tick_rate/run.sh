#!/usr/bin/env bash
# Measures the real program's tick rate and CPU use under a virtual display, the emulator at
# a 1 ms period, the five channel indicators shown: with no formulas, with five formulas and
# six outputs, and with the detail log recording at "MAX" besides.
#   bash bench/tick_rate/run.sh [build folder] [baseline build folder] [seconds] [rounds]
# Given a baseline build (main's, before a change), both programs are measured in turns on
# the same display and their figures printed side by side. On a shared machine one run can
# land on another's burst of work: with several rounds (the order of the two turning each
# round) the median and the least CPU of each phase are printed. Every thread of the
# program counts; the display server's own work is printed apart, for each whole run.
set -euo pipefail
build="${1:-build}"
baseline="${2:-}"
seconds="${3:-10}"
rounds="${4:-1}"
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
start_xvfb 1920x1080x24 || { echo "Xvfb did not start" >&2; exit 1; }
display="$DISPLAY"
xvfb=$XVFB_PID
out="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$out"' EXIT

# The display server's CPU time so far, in clock ticks.
serverTicks() { awk '{ print $14 + $15 }' "/proc/$xvfb/stat"; }
measure() {  # name, build folder, round
  echo "== $1 (round $3): $2"
  local before
  before="$(serverTicks)"
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "$2/bench/tick_rate/bench_tick_rate" \
    --seconds "$seconds" --indicators --detail 2>/dev/null | tee "$out/$1.$3"
  # The display server's work for the whole run (start-up and every phase), not counted above.
  awk -v t="$(( $(serverTicks) - before ))" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "display server: %.2f s CPU over the run\n", t / hz }' | tee -a "$out/$1.$3"
}

for ((r = 1; r <= rounds; r++)); do
  if [ -z "$baseline" ]; then
    measure new "$build" "$r"
  elif ((r % 2)); then
    measure today "$baseline" "$r"
    measure new "$build" "$r"
  else
    measure new "$build" "$r"
    measure today "$baseline" "$r"
  fi
done

[ -n "$baseline" ] || exit 0
# "phase<TAB>ticks<TAB>cpu" for every run of one build.
figures() {
  cat "$out/$1".* | sed -nE 's/^([^:]*): ([0-9]+) ticks per second, CPU use ([0-9.]+)%.*/\1\t\2\t\3/p'
}
# The middle value of numbers given one to a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median ticks and CPU of a phase, and its least CPU: "ticks/s at cpu% (least cpu%)".
summary() {  # build name, phase
  local rows
  rows="$(figures "$1" | awk -F'\t' -v phase="$2" '$1 == phase')"
  [ -n "$rows" ] || { echo "n/a"; return; }
  local ticks cpu least n
  ticks="$(cut -f2 <<<"$rows" | median)"
  cpu="$(cut -f3 <<<"$rows" | median)"
  least="$(cut -f3 <<<"$rows" | sort -n | head -1)"
  n="$(wc -l <<<"$rows")"
  if [ "$n" -eq 1 ]; then
    printf '%.0f ticks/s at %.1f%%\n' "$ticks" "$cpu"
  else
    printf '%.0f ticks/s at %.1f%% (least %.1f%%)\n' "$ticks" "$cpu" "$least"
  fi
}
echo
echo "Indicators shown, emulator at 1 ms, $rounds round(s) of ${seconds} s: today beside new"
printf '  %-46s %34s %34s\n' "" "today" "new"
figures new | cut -f1 | awk '!seen[$0]++' | while IFS= read -r phase; do
  printf '  %-46s %34s %34s\n' "$phase" "$(summary today "$phase")" "$(summary new "$phase")"
done
server() { cat "$out/$1".* | sed -nE 's/^display server: ([0-9.]+) s CPU.*/\1/p' | median; }
printf '  %-46s %34s %34s\n' "display server, CPU s a run (median)" "$(server today)" "$(server new)"
