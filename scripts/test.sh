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
root=$(pwd)
stop_postgres() { "$root/scripts/stop-postgres.sh" "${QRTYV_PG_PID:-}" "${QRTYV_PG_DIR:-}"; }
trap stop_postgres EXIT
trap 'exit 1' INT TERM HUP
export QT_QPA_PLATFORM=offscreen
cd build && ctest --output-on-failure -j "$(nproc)"
