#!/bin/sh
# Builds and runs the benchmarks (not part of the tests).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRTYV_BENCH=ON >/dev/null
cmake --build build --target bench_data_display bench_register bench_kutai bench_compare bench_compare_among bench_lzh bench_rc_import bench_rc_entry qrtyv_gen
QT_QPA_PLATFORM=offscreen build/bench/bench_data_display "$@"
build/bench/bench_register
if [ -n "${QRTYV_TEST_PG:-}" ]; then
  build/bench/bench_register "$QRTYV_TEST_PG"
fi
QT_QPA_PLATFORM=offscreen build/bench/bench_kutai
build/bench/bench_compare
build/bench/bench_compare_among
build/bench/bench_lzh
build/bench/bench_rc_import
QT_QPA_PLATFORM=offscreen build/bench/bench_rc_entry
if [ -n "${QRTYV_TEST_PG:-}" ]; then
  QT_QPA_PLATFORM=offscreen build/bench/bench_rc_entry "$QRTYV_TEST_PG"
fi
