#!/bin/sh
# Runs a test program on a desktop of its own, as users have one: Xvfb at
# 1366x768 on a display number the server picks itself, with openbox as the
# window manager. Which window comes to the front is the window manager's
# to decide, so a desktop that cannot be had is a failure, never a skip.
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
    for log in "$work/xvfb.log" "$work/openbox.log"; do
        [ -s "$log" ] && sed 's/^/  /' "$log" >&2
    done
    exit 1
}

for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

# the server writes its display number to fd 3 once it takes connections
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
tries=0
while [ ! -s "$work/display" ]; do
    kill -0 "$xpid" 2>/dev/null || fail "Xvfb did not start"
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && fail "Xvfb did not take connections within 10 seconds"
    sleep 0.1
done
DISPLAY=:$(tr -d '[:space:]' <"$work/display")
export DISPLAY

# openbox with its stock settings, away from any of the user's
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
wmpid=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wmpid" 2>/dev/null || fail "openbox did not start on $DISPLAY"
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && fail "openbox did not manage $DISPLAY within 10 seconds"
    sleep 0.1
done

unset QT_IM_MODULE XMODIFIERS
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime "$prog" "$@"
status=$?
kill -0 "$wmpid" 2>/dev/null || fail "openbox ended while the test ran"
exit "$status"
