#!/bin/sh
# Builds QRTYV and starts it on the embedded SQLite default.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRTYV_TESTS=OFF >/dev/null
cmake --build build --target QRTYV
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a build/QRTYV "$@"
fi
exec build/QRTYV "$@"
