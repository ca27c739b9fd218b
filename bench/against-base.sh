#!/usr/bin/env bash
# Today's figures beside this tree's, measured in one run. Builds the measuring programs of
# this tree and of a base revision (main by default) from this tree's bench/ and simulator,
# so that both measure the same way and differ only in the code they measure; then runs
# each benchmark of the base and of this tree in turns and sets their "figure" lines side
# by side.
#
#   bash bench/against-base.sh [--base REV] [formula] [serial]
#
# With neither name it runs both. The base is built in build-base/ (ccache, when there,
# serves the files the two share); this tree in build-base/this, so that a developer's own
# build/ keeps its options.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
base=main
benches=()
while (($#)); do
    case "$1" in
        --base) base=$2; shift 2 ;;
        formula | serial) benches+=("$1"); shift ;;
        *) echo "usage: $0 [--base REV] [formula] [serial]" >&2; exit 2 ;;
    esac
done
((${#benches[@]})) || benches=(formula serial)

targets=()
qt=OFF
for b in "${benches[@]}"; do
    case "$b" in
        formula) targets+=(bench_formula) ;;
        serial) targets+=(bench_serial_exchanges); qt=ON ;;
    esac
done

flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEADC_WERROR=ON -DZEADC_BENCHMARKS=ON
    -DZEADC_QT="$qt")
if command -v ccache > /dev/null; then
    flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths relative to the build folder, the same in both trees: shared files hit the cache.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
fi

tree=$root/build-base/tree
rm -rf "$tree"
mkdir -p "$tree"
git -C "$root" archive "$base" | tar -x -C "$tree"
rm -rf "$tree/bench" "$tree/tools/zeadc-sim"
cp -r "$root/bench" "$tree/bench"
cp -r "$root/tools/zeadc-sim" "$tree/tools/zeadc-sim"

jobs=${ZEADC_BUILD_JOBS:-2}
mine=$root/build-base/this
cmake -S "$tree" -B "$tree/build" "${flags[@]}" > /dev/null
cmake -S "$root" -B "$mine" "${flags[@]}" > /dev/null
for build in "$tree/build" "$mine"; do
    cmake --build "$build" -j "$jobs" --target "${targets[@]}" zeadc-sim > /dev/null
done

# The figures of one program's run: "NAME VALUE" lines.
figures() {
    "$@" | tee /dev/stderr | awk '$1 == "figure" { print $2, $3 }'
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for b in "${benches[@]}"; do
    case "$b" in
        formula)
            program=bench/formula/bench_formula
            args=(--benchmark_filter='Evaluate|AssignAgain|FiveFormulas' --benchmark_repetitions=5
                --benchmark_enable_random_interleaving=true
                --benchmark_report_aggregates_only=true)
            ;;
        serial)
            program=bench/serial/bench_serial_exchanges
            args=()
            ;;
    esac
    echo "== $b: $base" >&2
    figures "$tree/build/$program" "${args[@]}" > "$out/base" || true
    echo "== $b: this tree" >&2
    figures "$mine/$program" "${args[@]}" > "$out/new" || true
    echo
    printf '%-28s %14s %14s\n' "$b" "$base" "this tree"
    join -a1 -a2 -e - -o 0,1.2,2.2 <(sort "$out/base") <(sort "$out/new") |
        awk '{ printf "%-28s %14s %14s\n", $1, $2, $3 }'
done
