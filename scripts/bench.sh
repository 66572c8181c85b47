#!/bin/sh
# Builds and runs the benchmarks (not part of the tests). Every benchmark
# runs; the run fails at the end when one of them failed or missed a goal.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRTYV_BENCH=ON >/dev/null
cmake --build build --target bench_data_display bench_register bench_kutai bench_compare bench_compare_among bench_lzh bench_rc_import bench_rc_entry bench_fdd bench_list_changes qrtyv_gen
# the windows benchmarks draw off screen
export QT_QPA_PLATFORM=offscreen
failed=""
run() {
  if ! "$@"; then
    failed="$failed $(basename "$1")"
  fi
}
run build/bench/bench_data_display "$@"
run build/bench/bench_register
if [ -n "${QRTYV_TEST_PG:-}" ]; then
  run build/bench/bench_register "$QRTYV_TEST_PG"
fi
run build/bench/bench_kutai
run build/bench/bench_compare
run build/bench/bench_compare_among
run build/bench/bench_lzh
run build/bench/bench_rc_import
run build/bench/bench_rc_entry
if [ -n "${QRTYV_TEST_PG:-}" ]; then
  run build/bench/bench_rc_entry "$QRTYV_TEST_PG"
fi
run build/bench/bench_fdd
run build/bench/bench_list_changes
if [ -n "$failed" ]; then
  echo "benchmarks that failed or missed a goal:$failed" >&2
  exit 1
fi
