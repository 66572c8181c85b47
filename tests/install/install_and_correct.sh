#!/bin/sh
# The install a department makes, end to end: QRTYV installed into a fresh
# root runs outside the build tree, and setup, copied beside a correction,
# finds it there through "Install Roots" and corrects it, driven through
# its window with the keyboard as a user drives it.
#   install_and_correct.sh BUILD_FOLDER SETUP_PROGRAM
set -eu

fail() {
    echo "FAIL: $*"
    exit 1
}

title="QRTYV 修正情報"

# Under the X server: the id of a visible setup window not seen yet.
next_window() {
    for _ in $(seq 600); do
        for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null || true); do
            grep -qx "$id" "$seen" || { echo "$id" >>"$seen"; echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# The key goes once the window holds the input focus: the X server hands
# the program the focus change before the key, in that order.
enter() {
    xdotool windowfocus --sync "$1"
    xdotool key Return
}

if [ "${1:-}" = "--drive" ]; then
    # setup's window, its question and its end message, each with Enter
    kit=$2 seen=$3
    QT_QPA_PLATFORM=xcb "$kit/setup" &
    pid=$!
    w=$(next_window) || fail "setup shows no window"
    enter "$w"
    q=$(next_window) || fail "setup asks nothing"
    enter "$q"
    e=$(next_window) || fail "setup shows no end message"
    enter "$e"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "setup did not end"; }
    wait "$pid" || fail "setup ended with $?"
    exit 0
fi

build=$1
setup=$2
for tool in cmake xvfb-run xdotool jlha readelf ldd; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
sys=$root/QRT3/YV/SYSTEM
home=$work/home
mkdir -p "$home/data" "$home/config/QRTYV" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
ini=$home/config/QRTYV/QRT3_YV.ini

cmake --install "$build" --prefix "$root" --strip >/dev/null
[ -x "$sys/QRTYV" ] || fail "no program in $sys"
[ -x "$sys/jetreader" ] || fail "no reader of version-2 files in $sys"
for f in "$sys/QRTYV" "$sys/libqrtyv_core.so" "$sys/jetreader"; do
    ldd "$f" | grep -q "not found" && { ldd "$f"; fail "$f misses a library"; }
    readelf -d "$f" | grep -q "$build" && fail "$f searches the build tree"
done
ldd "$sys/QRTYV" | grep -q "libqrtyv_core.so => $sys/libqrtyv_core.so" || fail "the program loads another core library"
# the installed reader reads a version-2 file into the pipe it is given as
# descriptor 3, for the process that started it (this shell)
"$sys/jetreader" "$(dirname "$0")/../fixtures/jet/rc_sample.R22" $$ 3>"$work/tables" \
    || fail "the installed reader ended with $?"
[ -s "$work/tables" ] || fail "the installed reader handed back nothing"

# Started outside the build tree, offscreen, it comes to its login window,
# whose server box writes the first server into the settings.
starts() {
    rm -f "$ini"
    (cd / && QT_QPA_PLATFORM=offscreen exec "$sys/QRTYV") &
    pid=$!
    for _ in $(seq 150); do
        grep -qs "SelectServer=(local)" "$ini" && break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    grep -qs "SelectServer=(local)" "$ini" || fail "the installed program shows no login window"
}
starts

# A correction made by jlha: the program again, and a new text.
kit=$work/kit
stage=$work/stage
mkdir -p "$kit" "$stage"
cp "$sys/QRTYV" "$stage/QRTYV"
printf 'corrected\r\n' >"$stage/README.TXT"
(cd "$stage" && jlha a "$kit/Data.001" QRTYV README.TXT >/dev/null)
printf '\\QRT3\\YV\\SYSTEM,QRTYV\r\n\\QRT3\\YV\\SYSTEM,README.TXT\r\n' >"$kit/Data.lst"
cp "$setup" "$kit/setup"
printf '[Install%%20Roots]\nRoot1=%s\n' "$root" >"$ini"
seen=$work/seen
: >"$seen"
xvfb-run -a "$0" --drive "$kit" "$seen" || fail "the correction was not installed through setup's window"

[ "$(cat "$sys/README.TXT")" = "$(printf 'corrected\r\n')" ] || fail "README.TXT not installed"
cmp -s "$sys/QRTYV" "$stage/QRTYV" || fail "QRTYV not replaced"
[ -z "$(ls -A "$root/QRT3/YV/TEMP")" ] || fail "work files left: $(ls -A "$root/QRT3/YV/TEMP")"
starts
echo "PASS: installed in $sys, corrected by setup"
