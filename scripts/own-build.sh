#!/bin/sh
# Stops early, with what to do, when the build folder belongs to another
# user (made by root, say): CMake would fail on it with "cannot write".
set -eu
cd "$(dirname "$0")/.."
if [ -e build ] && { [ ! -w build ] || { [ -e build/CMakeCache.txt ] && [ ! -w build/CMakeCache.txt ]; }; }; then
  echo "The build folder $(pwd)/build belongs to $(stat -c %U build), not to you ($(id -un))." >&2
  echo "Build as the user who runs QRTYV: remove that folder (as its owner) or work in your own copy." >&2
  exit 1
fi
