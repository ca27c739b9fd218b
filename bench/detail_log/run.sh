#!/usr/bin/env bash
# The detail log's measuring programs:
#   bash bench/detail_log/run.sh [build folder] [seconds of MAX]
set -euo pipefail
build="${1:-build}"
seconds="${2:-120}"
"$build/bench/detail_log/bench_detail_day"
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
start_xvfb 1920x1080x24 || { echo "Xvfb did not start" >&2; exit 1; }
trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$build/bench/detail_log/bench_detail_max" --seconds "$seconds"
