#!/bin/sh
# Starts a throw-away PostgreSQL server on 127.0.0.1 for the tests and prints
# the environment the tests read (QRTYV_TEST_PG, QRTYV_TEST_PG_PASSWORD,
# QRTYV_PG_PID, QRTYV_PG_DIR). Usage: eval "$(scripts/start-postgres.sh)"
set -eu
BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
DIR=$(mktemp -d /tmp/qrtyv-pg.XXXXXX)
chmod 755 "$DIR"
PASS=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
RUN=""
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$DIR"
  RUN="runuser -u postgres --"
fi
printf '%s\n' "$PASS" > "$DIR/pw"
[ -n "$RUN" ] && chown postgres:postgres "$DIR/pw"
$RUN "$BIN/initdb" -D "$DIR/data" -U postgres --auth=scram-sha-256 --pwfile="$DIR/pw" -E UTF8 --locale=C.UTF-8 >"$DIR/initdb.log" 2>&1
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
done
if [ -z "$started" ]; then
  cat "$DIR/server.log" >&2
  exit 1
fi
PGPASSWORD="$PASS" psql -h 127.0.0.1 -p "$PORT" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
  -c "CREATE ROLE sa LOGIN SUPERUSER PASSWORD '$PASS'" \
  -c "CREATE DATABASE \"Y10_ロメカマスター\" OWNER sa ENCODING 'UTF8' TEMPLATE template0" \
  -c "CREATE DATABASE \"Y10_ロメカデータ\" OWNER sa ENCODING 'UTF8' TEMPLATE template0" >/dev/null
PID=$(head -1 "$DIR/data/postmaster.pid")
echo "export QRTYV_TEST_PG=127.0.0.1:$PORT QRTYV_TEST_PG_PASSWORD=$PASS QRTYV_PG_PID=$PID QRTYV_PG_DIR=$DIR"
