#!/usr/bin/env bash
# A PostgreSQL 15 server of its own for the tests, in a folder of its own.
#   scripts/pg-cluster.sh start DIR   creates the cluster in DIR (once) and
#                                     starts it; prints the catalogue URL
#                                     postgresql://kvartson@127.0.0.1:PORT/postgres
#   scripts/pg-cluster.sh stop DIR    stops it
# The server listens on 127.0.0.1 only, at a free port, with its socket in
# DIR. The role kvartson may log in from 127.0.0.1 without a password and
# create databases and roles; every other role needs its password, so that a
# test can try a wrong one. PostgreSQL refuses to run as root: run as root,
# the cluster belongs to the system user postgres, and DIR is handed to it
# (DIR's parent folders must be open to it, as /tmp is).
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ] || [ ! -x "$bin/initdb" ]; then
    echo "usage: $0 start|stop DIR (needs the Debian package postgresql-15)" >&2
    exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data=$dir/data

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    getent passwd postgres >/dev/null || useradd --system --home-dir /var/lib/postgresql --shell /bin/bash postgres
    chown postgres: "$dir"
    as_owner=(runuser -u postgres --)
fi

case "$action" in
stop)
    if [ -f "$data/postmaster.pid" ]; then
        "${as_owner[@]}" "$bin/pg_ctl" stop -D "$data" -m fast -w >/dev/null
    fi
    exit 0
    ;;
start) ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac

if [ ! -f "$data/PG_VERSION" ]; then
    "${as_owner[@]}" "$bin/initdb" -D "$data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
        --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    "${as_owner[@]}" sh -c "cat > '$data/pg_hba.conf'" <<'EOF'
local all all                trust
host  all kvartson 127.0.0.1/32 trust
host  all all      127.0.0.1/32 scram-sha-256
EOF
    "${as_owner[@]}" sh -c "cat >> '$data/postgresql.conf'" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
shared_buffers = 32MB
# The tests drop their databases at once; no worker may hold one.
autovacuum = off
EOF
fi

# Already running: the same URL again.
if "${as_owner[@]}" "$bin/pg_ctl" status -D "$data" >/dev/null 2>&1; then
    echo "postgresql://kvartson@127.0.0.1:$(sed -n 4p "$data/postmaster.pid")/postgres"
    exit 0
fi

# A free port: the first of a few random ones the server manages to take
# (several clusters may start at once on one machine).
started=
for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 30000))
    ss -ltn "sport = :$port" 2>/dev/null | grep -q LISTEN && continue
    if "${as_owner[@]}" "$bin/pg_ctl" start -D "$data" -w -t 60 -l "$dir/server.log" -o "-p $port" >/dev/null 2>&1; then
        started=1
        break
    fi
done
if [ -z "$started" ]; then
    echo "$0: the server did not start, see $dir/server.log" >&2
    tail -n 20 "$dir/server.log" >&2 || true
    exit 1
fi

"${as_owner[@]}" "$bin/psql" -q -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 >/dev/null <<'EOF'
DO $$ BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kvartson') THEN
        CREATE ROLE kvartson LOGIN CREATEDB CREATEROLE;
    END IF;
END $$;
GRANT pg_signal_backend TO kvartson;
EOF
echo "postgresql://kvartson@127.0.0.1:$port/postgres"
