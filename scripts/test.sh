#!/bin/sh
# Builds QRTYV and runs every test, the PostgreSQL ones against a server
# started here on 127.0.0.1 and stopped at the end. Without that server the
# run stops before the tests: its cases would silently drop out.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/own-build.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRTYV_TESTS=ON >/dev/null
cmake --build build
if ! pg=$(scripts/start-postgres.sh); then
  echo "make test: stopped before the tests, as the tests' PostgreSQL server did not start (cause above)." >&2
  exit 1
fi
eval "$pg"
stop_postgres() {
  if [ -n "${QRTYV_PG_PID:-}" ] && kill -INT "$QRTYV_PG_PID" 2>/dev/null; then
    # the folder goes once the server has let go of it
    n=0
    while kill -0 "$QRTYV_PG_PID" 2>/dev/null && [ "$n" -lt 300 ]; do
      sleep 0.1
      n=$((n + 1))
    done
    kill -KILL "$QRTYV_PG_PID" 2>/dev/null || true
  fi
  [ -n "${QRTYV_PG_DIR:-}" ] && rm -rf "$QRTYV_PG_DIR"
  return 0
}
trap stop_postgres EXIT
trap 'exit 1' INT TERM HUP
export QT_QPA_PLATFORM=offscreen
cd build && ctest --output-on-failure -j "$(nproc)"
