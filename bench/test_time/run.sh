#!/usr/bin/env bash
# How long a fresh clone's `bash scripts/test.sh` takes with no compiler cache, today's
# (a base revision, main unless named) beside this tree's last commit, one after the other
# in the same run. Each clone is made in a scratch folder and removed afterwards.
#
#   bash bench/test_time/run.sh [--base REV] [--rounds N]
#
# Run it when the machine is quiet: the load average is printed before each run.
set -euo pipefail

here=$(dirname "$0")
root=$(cd "$here/../.." && pwd)
base=main
rounds=1
while [ $# -gt 0 ]; do
  case "$1" in
    --base) base=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "usage: $0 [--base REV] [--rounds N]" >&2; exit 2 ;;
  esac
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
head=$(git -C "$root" rev-parse HEAD)
base_commit=$(git -C "$root" rev-parse "$base")

# run NAME COMMIT: clones the repository at COMMIT and times its test script.
run() {
  local name=$1 commit=$2 tree="$scratch/$1"
  rm -rf "$tree"
  git clone -q "$root" "$tree"
  git -C "$tree" checkout -q "$commit"
  echo "== $name ($commit), load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  local start=$SECONDS
  if ! (cd "$tree" && CCACHE_DISABLE=1 bash scripts/test.sh > "$scratch/$name.log" 2>&1); then
    tail -50 "$scratch/$name.log" >&2
    echo "$name: scripts/test.sh failed" >&2
    exit 1
  fi
  local s=$((SECONDS - start))
  # The script's own lines on its parts, where it prints them.
  sed -n '/^How long each part took:/,$p' "$scratch/$name.log" >&2
  rm -rf "$tree"
  printf '%s %d\n' "$name" "$s"
}

results=()
for ((r = 1; r <= rounds; ++r)); do
  results+=("$(run base "$base_commit")")
  results+=("$(run tree "$head")")
done

echo
echo "A fresh clone's scripts/test.sh, compiler cache off ($(nproc) cores):"
for line in "${results[@]}"; do
  read -r name s <<< "$line"
  label="today ($base)"
  [ "$name" = tree ] && label="this tree"
  printf '  %-20s %2dm%02ds\n' "$label" $((s / 60)) $((s % 60))
done
