#!/bin/sh
# Builds and runs the benchmarks (not part of the tests), on the embedded
# default and on PostgreSQL: a throw-away server started here on 127.0.0.1
# and stopped at the end (also after a failure or Ctrl+C), or the server
# QRTYV_TEST_PG names (password in QRTYV_TEST_PG_PASSWORD), which must be
# the benchmarks' own (bench/BenchServer.h): one that holds other data is
# refused before anything runs. Every benchmark runs; the run fails at the
# end when one of them failed or missed a goal, and lists every BENCH line.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRTYV_BENCH=ON >/dev/null
cmake --build build --target bench_data_display bench_register bench_kutai bench_compare bench_compare_among bench_lzh bench_rc_import bench_rc_entry bench_fdd bench_list_changes qrtyv_gen qrtyv_bench_claim

PG_PID="" PG_DIR="" LOG="" ROOT=$(pwd)
stop_server() {
  [ -n "$PG_PID" ] || return 0
  "$ROOT/scripts/stop-postgres.sh" "$PG_PID" "$PG_DIR"
  PG_PID=""
}
cleanup() {
  # once: a second Ctrl+C (or make passing a signal on) must not cut it short
  trap '' INT TERM HUP
  stop_server
  [ -z "$LOG" ] || rm -f "$LOG" "$LOG.status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

if [ -z "${QRTYV_TEST_PG:-}" ]; then
  eval "$(scripts/start-postgres.sh)"
  PG_PID=$QRTYV_PG_PID PG_DIR=$QRTYV_PG_DIR
  echo "benchmarks on the throw-away PostgreSQL server $QRTYV_TEST_PG"
fi
# refused here, before the first benchmark, when it is not the benchmarks' own
build/bench/qrtyv_bench_claim "$QRTYV_TEST_PG"

# the windows benchmarks draw off screen
export QT_QPA_PLATFORM=offscreen
LOG=$(mktemp -t qrtyv-bench-log.XXXXXX)
failed=""
run() {
  # shown as it runs, the BENCH lines kept for the end
  { status=0; "$@" || status=$?; echo "$status" >"$LOG.status"; } | tee -a "$LOG"
  [ "$(cat "$LOG.status")" = 0 ] || failed="$failed $(basename "$1")"
}
run build/bench/bench_data_display "$@"
run build/bench/bench_register
run build/bench/bench_register "$QRTYV_TEST_PG"
run build/bench/bench_kutai
run build/bench/bench_compare
run build/bench/bench_compare_among
run build/bench/bench_lzh
run build/bench/bench_rc_import
run build/bench/bench_rc_entry
run build/bench/bench_rc_entry "$QRTYV_TEST_PG"
run build/bench/bench_fdd
run build/bench/bench_list_changes
echo
echo "every BENCH line of this run:"
grep '^BENCH ' "$LOG" || true
if [ -n "$failed" ]; then
  echo "benchmarks that failed or missed a goal:$failed" >&2
  exit 1
fi
