#!/bin/sh
# Stops a server that start-postgres.sh started: stop-postgres.sh PID FOLDER.
# A fast shutdown, waited for; the folder goes once the server has let go
# of it. Either argument may be empty.
pid=${1:-} dir=${2:-}
if [ -n "$pid" ] && kill -INT "$pid" 2>/dev/null; then
  n=0
  while kill -0 "$pid" 2>/dev/null && [ "$n" -lt 300 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  kill -KILL "$pid" 2>/dev/null || true
fi
[ -z "$dir" ] || rm -rf "$dir"
exit 0
