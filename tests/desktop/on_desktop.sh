#!/bin/sh
# Runs a test program on a desktop of its own (desktop.sh).
#   on_desktop.sh PROGRAM [ARGS...]
set -u
prog=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/qrtyv-desktop.XXXXXX") || exit 1
xpid=""
wmpid=""
finish() {
    [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/desktop.log" ] && sed 's/^/  /' "$work/desktop.log" >&2
    exit 1
}

for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

. "$(dirname "$0")/desktop.sh"
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
desktop_start "$work" "$work/desktop.log"

unset QT_IM_MODULE XMODIFIERS
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime "$prog" "$@"
status=$?
kill -0 "$wmpid" 2>/dev/null || fail "openbox ended while the test ran"
exit "$status"
