# Sourced by the desktop test runners: a desktop as users have one, Xvfb at
# 1366x768 on a display number the server picks itself, with openbox as the
# window manager.
#   desktop_start FOLDER LOG
# starts both, writing their output to LOG; sets DISPLAY (exported), xpid
# and wmpid. It calls the caller's fail() when either cannot be had: which
# window comes to the front is the window manager's to decide, so a missing
# desktop is a failure, never a skip.
desktop_start() {
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$1/display" >>"$2" 2>&1 &
    xpid=$!
    tries=0
    while [ ! -s "$1/display" ]; do
        kill -0 "$xpid" 2>/dev/null || fail "Xvfb did not start"
        tries=$((tries + 1))
        [ "$tries" -gt 100 ] && fail "Xvfb did not take connections within 10 seconds"
        sleep 0.1
    done
    DISPLAY=:$(tr -d '[:space:]' <"$1/display")
    export DISPLAY
    # openbox with its stock settings, away from any of the user's
    mkdir -p "$1/config"
    XDG_CONFIG_HOME=$1/config openbox --sm-disable >>"$2" 2>&1 &
    wmpid=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$wmpid" 2>/dev/null || fail "openbox did not start on $DISPLAY"
        tries=$((tries + 1))
        [ "$tries" -gt 100 ] && fail "openbox did not manage $DISPLAY within 10 seconds"
        sleep 0.1
    done
}
