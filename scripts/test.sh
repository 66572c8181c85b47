#!/bin/sh
# Builds QRTYV and runs every test, the PostgreSQL ones against a server
# started here on 127.0.0.1 and stopped at the end.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/own-build.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRTYV_TESTS=ON >/dev/null
cmake --build build
eval "$(scripts/start-postgres.sh)"
trap 'kill "$QRTYV_PG_PID" 2>/dev/null || true; rm -rf "$QRTYV_PG_DIR"' EXIT
export QT_QPA_PLATFORM=offscreen
cd build && ctest --output-on-failure -j "$(nproc)"
