#!/bin/sh
# Installs what QRTYV needs on Debian 12. Idempotent: does nothing when every
# package is already there. Installing is root's work: run as root, or as a
# user who may use sudo; anyone else is told what to ask root to run.
#   install-deps.sh        what building and running need (make run, make install)
#   install-deps.sh test   that, plus what the tests and benchmarks need: the
#                          PostgreSQL server, an X server with a window manager
#                          and ibus with mozc (Japanese typed with real keys),
#                          the LZH tools and libarchive as reference readers,
#                          the PDF tools, zlib (the benchmarks' packing
#                          yardstick)
set -eu
PKGS="cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
qt6-translations-l10n libsodium-dev mdbtools-dev fonts-ipafont fonts-ipaexfont xvfb xauth"
if [ "${1:-}" = "test" ]; then
  PKGS="$PKGS libarchive-dev jlha-utils lhasa libarchive-tools poppler-utils postgresql openbox x11-utils
libxcb1-dev xdotool ibus ibus-mozc dbus-daemon x11-xkb-utils zlib1g-dev"
fi
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  # sudo only where this user may use it; a Debian installed with a root
  # password has no sudo at all
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || id -nG | grep -qw sudo; }; then
    SUDO="sudo"
  else
    here=$(cd "$(dirname "$0")/.." && pwd)
    cat >&2 <<MSG
These packages QRTYV needs are missing:$missing
Installing packages is root's work. As root (su -), run:
    cd '$here' && scripts/install-deps.sh${1:+ $1}
then run this command again as yourself.
MSG
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
