#!/usr/bin/env bash
# Everything CI checks, in this order, and how long each part took:
#  1. the format of every C++ source (scripts/check-format.sh);
#  2. the whole build, warnings as errors, and the front end's tests;
#  3. the Qt-free core once more under AddressSanitizer and UndefinedBehaviorSanitizer,
#     and every other test there (each test runs once, in the strictest build that holds it);
#  4. the parts that run threads (the detail writer, the journal writer, the tone queue, the
#     broker session) under ThreadSanitizer,
#     and those of their tests that run threads, again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# Tests open windows on Qt's offscreen platform; no display is needed.
export QT_QPA_PLATFORM=offscreen

took=()
# part NAME COMMAND...: runs the command and notes how long it took.
part() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local s=$((SECONDS - start))
  took+=("$(printf '%-46s %2dm%02ds' "$name" $((s / 60)) $((s % 60)))")
  echo "== $name: $((s / 60))m$((s % 60))s"
}

configure_and_build() {  # FOLDER [TARGET...] -- CMAKE-OPTION...
  local folder=$1 targets=()
  shift
  while [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  shift
  # lld links the test programs several times faster than the default linker.
  cmake -S . -B "$folder" -G Ninja -DZEADC_WERROR=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
    "$@" > /dev/null
  cmake --build "$folder" -j "$jobs" "${targets[@]}"
}

part "format" bash scripts/check-format.sh

# A folder of its own: the options below are not those of a developer's everyday `build`.
# Optimised as that build is, without the debug information no test run reads (a third of
# the time to compile a file).
part "build" configure_and_build build-test -- -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DZEADC_QT=ON -DZEADC_BENCHMARKS=ON \
  -DCMAKE_UNITY_BUILD=ON -DZEADC_QT_FREE_TESTS=OFF
part "tests" ctest --test-dir build-test -j "$jobs" --timeout 300

# Every build compiles its sources in batches (a unity build), so that the headers the files
# of a batch share are read, and in the sanitizer builds instrumented, once, not once a file.
part "ASan+UBSan build" configure_and_build build-asan -- -DCMAKE_BUILD_TYPE=Debug \
  -DZEADC_QT=OFF -DZEADC_BENCHMARKS=OFF -DZEADC_SANITIZE=ON -DCMAKE_UNITY_BUILD=ON
part "ASan+UBSan tests" env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --timeout 600

# Only the tests of the parts with threads of their own (the detail writer, the journal
# writer, the tone queue, the broker session) that run threads: THREADS in their CMakeLists.txt.
part "TSan build" configure_and_build build-tsan detail_log_test journal_test platform_test \
  publish_test -- -DCMAKE_BUILD_TYPE=Debug -DZEADC_QT=OFF -DZEADC_BENCHMARKS=OFF -DZEADC_TSAN=ON \
  -DCMAKE_UNITY_BUILD=ON
part "TSan tests" env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -j "$jobs" --timeout 600 -L '^(detail_log|journal|platform|publish)$'

echo
echo "How long each part took:"
printf '  %s\n' "${took[@]}"
printf '  %-46s %2dm%02ds\n' "in all, the install check included" $((SECONDS / 60)) $((SECONDS % 60))
