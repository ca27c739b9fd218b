#!/usr/bin/env bash
# The history benchmarks: a day at one row a second, an hour at "MAX" (HOURS sets how many
# hours, 1 when left out) and, with BIG=1, a whole day at "MAX" (about 10.7 GB in the
# temporary folder, removed at the end):
#   bash bench/history/run.sh [build folder]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
ZEADC_BENCH_MAX_HOURS="${HOURS:-1}" ZEADC_BENCH_BIG="${BIG:-0}" \
  "$build/bench/history/bench_history" --benchmark_counters_tabular=true
