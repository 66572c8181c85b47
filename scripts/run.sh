#!/bin/sh
# Builds QRTYV and starts it on the embedded SQLite default, as the user who
# runs it: its data and settings go into that user's home.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/own-build.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRTYV_TESTS=OFF >/dev/null
cmake --build build --target QRTYV
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # no screen to show the window on: say so, or it looks hung
  {
    echo "QRTYV: this terminal has no display (DISPLAY is not set), so the window opens"
    echo "on an invisible screen (xvfb-run): nobody can see it, the program is not hung."
    echo "A terminal of 'su -', 'sudo -i' or ssh without -X has no display."
    [ "$(id -u)" -eq 0 ] && echo "You are root: run QRTYV as the desktop user, whose data it keeps."
    echo "Start it from a terminal of the desktop, as the desktop user. Ctrl+C ends this one."
  } >&2
  exec xvfb-run -a build/QRTYV "$@"
fi
exec build/QRTYV "$@"
