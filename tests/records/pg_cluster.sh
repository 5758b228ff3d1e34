#!/bin/bash
# A throwaway PostgreSQL cluster for the record store's tests.
#   pg_cluster.sh start DIR   initdb + pg_ctl in a temporary folder, password
#                             authentication over TCP on a free local port;
#                             writes DIR/url (postgresql://quorlin@127.0.0.1:PORT/quorlin_test)
#                             and DIR/pgpass (for PGPASSFILE)
#   pg_cluster.sh stop DIR    stops it and removes its folder
# The server never runs as root: as root it runs as the postgres user.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?the folder for url and pgpass}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "pg_cluster.sh: PostgreSQL is not installed (postgresql)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  [ -f "$dir/datadir" ] || return 0
  local data
  data=$(cat "$dir/datadir")
  if [ -d "$data/data" ]; then as_server "$bin/pg_ctl" -D "$data/data" -m immediate -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$data"
  rm -f "$dir/datadir" "$dir/url" "$dir/pgpass"
}

start() {
  stop
  mkdir -p "$dir"
  local data port password
  data=$(mktemp -d /tmp/quorlin-pg.XXXXXX)
  echo "$data" >"$dir/datadir"
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  echo "$password" >"$data/password"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres: "$data"; fi
  as_server "$bin/initdb" -D "$data/data" -U quorlin --pwfile="$data/password" -A scram-sha-256 --no-sync \
    >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; exit 1; }
  as_server "$bin/pg_ctl" -D "$data/data" -l "$data/server.log" -w -t 60 \
    -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=60" start >/dev/null ||
    { cat "$data/server.log" >&2; exit 1; }
  umask 077
  echo "127.0.0.1:$port:*:quorlin:$password" >"$dir/pgpass"
  PGPASSFILE="$dir/pgpass" "$bin/createdb" -h 127.0.0.1 -p "$port" -U quorlin quorlin_test
  echo "postgresql://quorlin@127.0.0.1:$port/quorlin_test" >"$dir/url"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) echo "pg_cluster.sh: start or stop" >&2; exit 2 ;;
esac
