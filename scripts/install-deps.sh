#!/bin/sh
# Installs what QRTYV needs to build, run and test on Debian 12. Idempotent:
# does nothing when every package is already there.
set -eu
PKGS="cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
libsodium-dev mdbtools-dev libarchive-dev jlha-utils lhasa libarchive-tools fonts-ipafont fonts-ipaexfont poppler-utils postgresql xvfb xauth xdotool"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
