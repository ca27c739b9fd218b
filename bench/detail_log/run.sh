#!/usr/bin/env bash
# The detail log's measuring programs, each figure beside today's (main's build):
#   bash bench/detail_log/run.sh [build folder] [seconds of MAX] [main's build folder] [parts]
# 1. A day at one row a second in accelerated time (bench_detail_day, both ways inside).
# 2. The real program at "MAX" under a virtual display: main's build for a minute and a
#    half, then this build for the seconds asked (600 or more for the issue's ten minutes);
#    the disk writes in every minute and the memory are read from /proc every second.
# 3. The real program at rest (recording off, measurement stopped) at each of the eight
#    detail rates, both builds: its share of a core and its file system calls per second.
# 4. Edits saved by hand at random moments into the day file while the real program records
#    at "MAX" (hand_edits.py beside this file), the same seconds for both builds, in turns:
#    the share of edits a rewrite overwrote.
# 5. An hour at "MAX" in accelerated time (bench_detail_hour; HOURS and DISK_MBPS set its
#    length and the disk's speed), today's way from the same sizes beside it.
# Without main's build folder only this build is measured in 2, 3 and 4. Parts: any of
# "day", "max", "rest", "edits" and "hour" joined by commas (the first three when left out).
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
seconds="${2:-120}"
main="${3:-}"
[ -n "$main" ] && main="$(cd "$main" && pwd)"
parts=",${4:-day,max,rest},"
here="$(cd "$(dirname "$0")" && pwd)"

[[ $parts == *,day,* ]] && "$build/bench/detail_log/bench_detail_day"
[[ $parts == *,hour,* ]] &&
  "$build/bench/detail_log/bench_detail_hour" --hours "${HOURS:-1}" --disk-mbps "${DISK_MBPS:-100}"

. "$here/../../scripts/lib/xvfb.sh"
start_xvfb 1920x1080x24 || { echo "Xvfb did not start" >&2; exit 1; }
xvfb=$XVFB_PID
work="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb

# watch PID FILE: a line a second, "second write_bytes rss_kB", while the process lives.
watch() {
  local pid=$1 out=$2 t=0 io rss
  : >"$out"
  while io=$(awk '/^write_bytes/ {print $2}' "/proc/$pid/io" 2>/dev/null) &&
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [ -n "$io" ]; do
    echo "$t $io $rss" >>"$out"
    sleep 1
    t=$((t + 1))
  done
}

# The most written in any minute (or in the whole run when shorter), and the memory.
summarise() {
  awk '{ w[$1] = $2; r[$1] = $3; n = $1 }
       END {
         span = n < 60 ? n : 60; most = 0
         for (t = span; t <= n; t++) { v = (w[t] - w[t - span]) / span; if (v > most) most = v }
         printf "  disk writes, most in any %d s: %.1f MB/s; whole run %.1f MB/s\n", span, most / 1e6, w[n] / (n > 0 ? n : 1) / 1e6
         printf "  memory: %.0f MB after 1 min, %.0f MB at the end\n", r[n < 60 ? n : 60] / 1024, r[n] / 1024
       }' "$1"
}

max_run() {
  local label=$1 binary=$2 secs=$3
  echo
  echo "MAX, $label, $secs s:"
  "$binary" --seconds "$secs" >"$work/max.out" 2>&1 &
  local pid=$!
  watch "$pid" "$work/max.watch" &
  local watcher=$!
  wait "$pid" || true
  wait "$watcher" || true
  sed 's/^/  /' "$work/max.out"
  summarise "$work/max.watch"
}

# edits_run LABEL BINARY SECONDS: the program at "MAX" with an operator editing its file.
edits_run() {
  local label=$1 binary=$2 secs=$3 tmp="$work/edits"
  rm -rf "$tmp" && mkdir -p "$tmp"
  echo
  echo "Edits saved by hand at MAX, $label, $secs s:"
  TMPDIR="$tmp" "$binary" --seconds "$secs" >"$work/edits.out" 2>&1 &
  local pid=$!
  python3 "$here/hand_edits.py" "$tmp/zeadc-detail-max" $((secs - 15)) 10
  wait "$pid" || true
  grep -E "^(measurement ticks|writes|\")" "$work/edits.out" | sed 's/^/  /'
}

if [[ $parts == *,edits,* ]]; then
  edit_seconds="${EDIT_SECONDS:-120}"
  [ -n "$main" ] && edits_run "today (main's build)" "$main/bench/detail_log/bench_detail_max" "$edit_seconds"
  edits_run "new" "$build/bench/detail_log/bench_detail_max" "$edit_seconds"
fi

if [[ $parts == *,max,* ]]; then
  [ -n "$main" ] && max_run "today (main's build)" "$main/bench/detail_log/bench_detail_max" 90
  max_run "new" "$build/bench/detail_log/bench_detail_max" "$seconds"
fi
[[ $parts == *,rest,* ]] || exit 0

# idle BUILD RATE: prints "cpu% calls/s" of the program at rest at that rate.
idle() {
  local program=$1 rate=$2 dir="$work/idle"
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && "$build/bench/detail_log/bench_detail_max" --prepare-idle "$rate")
  (cd "$dir" && exec "$program" >/dev/null 2>&1) &
  local pid=$! tick before after calls
  sleep 3
  tick=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 10
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  strace -f -c -e trace=%file -o "$dir/strace" -p "$pid" 2>/dev/null &
  local tracer=$!
  sleep 5
  kill -INT "$tracer" 2>/dev/null || true
  wait "$tracer" 2>/dev/null || true
  calls=$(awk '$NF == "total" {print $4}' "$dir/strace" 2>/dev/null)
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v b="$before" -v a="$after" -v t="$tick" -v c="${calls:-0}" \
    'BEGIN { printf "%5.2f%% of a core, %6.1f file calls/s", (a - b) / t / 10 * 100, c / 5 }'
}

echo
echo "At rest (recording off, measurement stopped), by detail rate:"
for rate in 1 2 3 4 5 6 7 8; do
  line="  rate $rate:"
  [ -n "$main" ] && line="$line today $(idle "$main/src/qt/zeadc" "$rate");"
  line="$line new $(idle "$build/src/qt/zeadc" "$rate")"
  echo "$line"
done
