#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; then builds the
# Qt-free core once more under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs its tests again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# Tests open windows on Qt's offscreen platform; no display is needed.
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEADC_WERROR=ON \
  -DZEADC_QT=ON -DZEADC_BENCHMARKS=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --timeout 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEADC_WERROR=ON \
  -DZEADC_QT=OFF -DZEADC_BENCHMARKS=OFF -DZEADC_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --timeout 600
