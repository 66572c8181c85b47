#!/bin/sh
# Builds QRTYV and installs it, with the library it loads and the reader of
# version-2 files it starts, in <root>/QRT3/YV/SYSTEM. The root is the
# first argument, or the user's data folder ($XDG_DATA_HOME, default
# ~/.local/share), where setup looks first; setup finds another root
# through the "Install Roots" section of QRT3_YV.ini.
set -eu
cd "$(dirname "$0")/.."
if [ -z "${1:-}" ] && [ "$(id -u)" -eq 0 ]; then
  # root's own data folder is never what a desktop user runs from
  echo "As root, name the install root (make install ROOT=/srv/qrt); a desktop user" >&2
  echo "installs into their own data folder by running make install as themself." >&2
  exit 1
fi
root="${1:-${XDG_DATA_HOME:-$HOME/.local/share}}"
scripts/install-deps.sh
scripts/own-build.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRTYV_TESTS=OFF >/dev/null
cmake --build build --target QRTYV jetreader setup
cmake --install build --prefix "$root" --strip
echo "QRTYV installed in $root/QRT3/YV/SYSTEM"
