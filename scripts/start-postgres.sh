#!/bin/sh
# Starts a throw-away PostgreSQL server on 127.0.0.1 for the tests and prints
# the environment the tests read (QRTYV_TEST_PG, QRTYV_TEST_PG_PASSWORD,
# QRTYV_PG_PID, QRTYV_PG_DIR) as one line on stdout.
# Usage: eval "$(scripts/start-postgres.sh)"
# When the server cannot be made ready, nothing is printed on stdout, the
# cause goes to stderr, whatever was started is stopped, its folder removed,
# and the exit status is 1.
set -eu

DIR=""
RUN=""
BIN=""
ready=""

# fail WHY [LOG]: the cause, and the last lines of a log that tells more
fail() {
  echo "PostgreSQL for the tests could not be started: $1" >&2
  if [ -n "${2:-}" ] && [ -s "$2" ]; then
    tail -n 15 "$2" | sed 's/^/  /' >&2
  fi
  exit 1
}

stop_server() {
  [ -n "$DIR" ] && [ -f "$DIR/data/postmaster.pid" ] || return 0
  pid=$(head -1 "$DIR/data/postmaster.pid" 2>/dev/null || true)
  $RUN "$BIN/pg_ctl" -D "$DIR/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  # a server that did not answer pg_ctl
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
}

cleanup() {
  [ -n "$ready" ] && return 0
  stop_server
  [ -n "$DIR" ] && rm -rf "$DIR"
  return 0
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$BIN" ] && [ -x "$BIN/initdb" ] && [ -x "$BIN/pg_ctl" ] ||
  fail "no PostgreSQL server programs under /usr/lib/postgresql (scripts/install-deps.sh test installs them)"
command -v psql >/dev/null 2>&1 || fail "psql is not installed (scripts/install-deps.sh test installs it)"

DIR=$(mktemp -d /tmp/qrtyv-pg.XXXXXX) || fail "no temporary folder under /tmp"
chmod 755 "$DIR"
PASS=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
if [ "$(id -u)" -eq 0 ]; then
  # initdb refuses to run as root
  chown postgres:postgres "$DIR" || fail "the user postgres cannot own $DIR"
  RUN="runuser -u postgres --"
fi
printf '%s\n' "$PASS" > "$DIR/pw"
[ -n "$RUN" ] && chown postgres:postgres "$DIR/pw"
if ! $RUN "$BIN/initdb" -D "$DIR/data" -U postgres --auth=scram-sha-256 --pwfile="$DIR/pw" -E UTF8 --locale=C.UTF-8 \
  >"$DIR/initdb.log" 2>&1; then
  fail "initdb failed:" "$DIR/initdb.log"
fi
# a random free port: try a few until the server starts
started=""
for try in 1 2 3 4 5 6 7 8; do
  PORT=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000 ))
  if $RUN "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -c port=$PORT -c unix_socket_directories=/tmp -c fsync=off -c max_connections=60" \
    start >/dev/null 2>&1; then
    started=1
    break
  fi
  # a start that timed out may still come up: never two at once
  stop_server
done
[ -n "$started" ] || fail "the server did not start on any of 8 ports; its log:" "$DIR/server.log"
if ! out=$(PGPASSWORD="$PASS" psql -h 127.0.0.1 -p "$PORT" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
  -c "CREATE ROLE sa LOGIN SUPERUSER PASSWORD '$PASS'" \
  -c "CREATE DATABASE \"Y10_ロメカマスター\" OWNER sa ENCODING 'UTF8' TEMPLATE template0" \
  -c "CREATE DATABASE \"Y10_ロメカデータ\" OWNER sa ENCODING 'UTF8' TEMPLATE template0" 2>&1 >/dev/null); then
  printf '%s\n' "$out" > "$DIR/psql.log"
  fail "psql could not make the role sa and the two databases:" "$DIR/psql.log"
fi
PID=$(head -1 "$DIR/data/postmaster.pid")
ready=1
echo "export QRTYV_TEST_PG=127.0.0.1:$PORT QRTYV_TEST_PG_PASSWORD=$PASS QRTYV_PG_PID=$PID QRTYV_PG_DIR=$DIR"
