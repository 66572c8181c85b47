#!/bin/sh
# Runs a test program on a desktop with Japanese input, as a Japanese user
# has one: the desktop of desktop.sh, a D-Bus session, a jp106 keyboard and
# ibus with mozc. mozc refuses root, so as root the desktop, the input
# method and the program run as an ordinary user made for the purpose.
# A desktop, an input method or an engine that cannot be had is a failure,
# never a skip.
#   on_ime_desktop.sh PROGRAM [ARGS...]
set -u
prog=$1
shift
user=qrtyvime
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in Xvfb openbox xprop xdotool setxkbmap ibus-daemon ibus dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh test installs it)"
done
ls /usr/lib/ibus-mozc/ibus-engine-mozc >/dev/null 2>&1 ||
    fail "ibus-mozc is not installed (scripts/install-deps.sh test installs it)"

work=$(mktemp -d "${TMPDIR:-/tmp}/qrtyv-ime.XXXXXX") || exit 1
chmod 755 "$work"
mkdir "$work/home" "$work/bin"
# the program and the library it loads, where the user can reach them (the
# build tree may lie under a folder only root enters)
cp "$prog" "$work/bin/" || fail "cannot copy $prog"
cp "$(dirname "$0")/desktop.sh" "$work/"
core=$(ldd "$prog" | awk '/libqrtyv_core/ { print $3 }')
[ -n "$core" ] && cp "$core" "$work/bin/"
runner=""
if [ "$(id -u)" -eq 0 ]; then
    id "$user" >/dev/null 2>&1 || useradd -M -d /nonexistent -s /bin/sh "$user" || fail "cannot make the user $user"
    chown -R "$user" "$work/home"
    runner="runuser -u $user --"
fi

finish() {
    # mozc's server outlives the session it was started in: end what was
    # started under this desktop's home
    for pid in $(pgrep -f 'mozc|ibus' 2>/dev/null); do
        { tr '\0' '\n' <"/proc/$pid/environ" | grep -qx "HOME=$work/home" && kill "$pid"; } 2>/dev/null
    done
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

cat >"$work/inner.sh" <<'INNER'
#!/bin/sh
set -u
work=$1
shift
log=$work/home/session.log
# the test's own output and these lines go to fd 3; the session's daemons
# talk on stderr, into the log
fail() {
    echo "FAIL: $*" >&3
    [ -s "$log" ] && sed 's/^/  /' "$log" | tail -30 >&3
    exit 1
}
. "$work/desktop.sh"
desktop_start "$work/home" "$log"
setxkbmap -model jp106 -layout jp 2>>"$log" || fail "setxkbmap could not set the jp106 keyboard"
ibus-daemon --replace --panel=disable >>"$log" 2>&1 &
ibpid=$!
tries=0
until [ "$(ibus engine 2>/dev/null)" = mozc-jp ]; do
    kill -0 "$ibpid" 2>/dev/null || fail "ibus-daemon did not start"
    ibus engine mozc-jp >/dev/null 2>&1
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && fail "ibus did not take the mozc engine within 30 seconds"
    sleep 0.3
done
IBUS_ADDRESS=$(ibus address)
export IBUS_ADDRESS
QT_IM_MODULE=ibus XMODIFIERS=@im=ibus QT_QPA_PLATFORM=xcb LD_LIBRARY_PATH=$work/bin "$@" 2>&3
status=$?
kill -0 "$wmpid" 2>/dev/null || fail "openbox ended while the test ran"
kill -0 "$ibpid" 2>/dev/null || fail "ibus-daemon ended while the test ran"
kill "$ibpid" "$wmpid" "$xpid" 2>/dev/null
exit "$status"
INNER
chmod 755 "$work/inner.sh"

unset QT_IM_MODULE XMODIFIERS DISPLAY
# shellcheck disable=SC2086
$runner env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/home/run" \
    XDG_CONFIG_HOME="$work/home/.config" ${QRTYV_FIXTURES:+QRTYV_FIXTURES="$QRTYV_FIXTURES"} \
    sh -c 'mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR" &&
           exec dbus-run-session -- "$@" 2>>"$HOME/session.log"' \
    sh "$work/inner.sh" "$work" "$work/bin/$(basename "$prog")" "$@" 3>&2
