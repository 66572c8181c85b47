#!/bin/sh
# The tests' server that cannot be made ready: psql fails after the server
# started. The script says so on stderr, naming PostgreSQL and psql's own
# words, prints nothing for eval, and leaves no server and no folder behind.
#   start_postgres_fails.sh SOURCE_FOLDER
set -eu
src=$1
fail() {
    echo "FAIL: $*"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# a psql that records the port it was given and refuses
cat >"$work/bin/psql" <<'SH'
#!/bin/sh
while [ $# -gt 0 ]; do
    [ "$1" = "-p" ] && echo "$2" >"$(dirname "$0")/../port"
    shift
done
echo "psql: error: the role cannot be made (made to fail by the test)" >&2
exit 2
SH
chmod 755 "$work/bin/psql" "$work"
status=0
PATH="$work/bin:$PATH" sh "$src/scripts/start-postgres.sh" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
[ ! -s "$work/out" ] || fail "printed for eval: $(cat "$work/out")"
grep -q "^PostgreSQL for the tests could not be started: psql" "$work/err" || fail "no cause: $(cat "$work/err")"
grep -q "made to fail by the test" "$work/err" || fail "psql's words missing: $(cat "$work/err")"
[ -s "$work/port" ] || fail "psql was never reached: $(cat "$work/err")"
port=$(cat "$work/port")
# the server that was started is gone, and its folder with it
if ps -eo args | grep -v grep | grep -q -- "port=$port"; then
    fail "a server on port $port still runs"
fi
if pg_isready -q -h 127.0.0.1 -p "$port" -t 2; then
    fail "port $port still answers"
fi
for d in /tmp/qrtyv-pg.*; do
    [ -f "$d/data/postmaster.opts" ] && grep -q -- "port=$port" "$d/data/postmaster.opts" && fail "$d is left behind"
done
echo "PASS"
