#!/usr/bin/env bash
# A local PostgreSQL cluster in a folder of our own, on loopback.
#   pg.sh start DIR PORT [durable]   creates the cluster on first use, then starts it
#   pg.sh durable DIR                makes a (running) cluster write safely from now on
#   pg.sh stop DIR
#   pg.sh free-port FROM             prints the first free TCP port from FROM upwards
#   pg.sh standby PRIMARY DIR PORT [sync]
#                                    makes DIR a streaming standby of the running cluster in
#                                    PRIMARY (pg_basebackup -R) and starts it on PORT; with
#                                    "sync" the primary then waits for it at every commit
#   pg.sh promote DIR                makes the standby in DIR a primary that takes writes
#   pg.sh crash DIR                  kills the cluster's server and all its processes at once
#                                    (kill -9), as the death of its machine would: for tests
# Test clusters take ports below 32768, where the kernel hands out no ports to outgoing
# connections, so the port found free is still free when the server binds it.
# Throwaway clusters (tests, benchmarks) skip flushing to disk for speed: a power cut may
# corrupt them, which does not matter there. A cluster that keeps what users type (the demo of
# ./run.sh) is started "durable": fsync, full_page_writes and synchronous_commit on.
# PostgreSQL refuses to run as root, so as root the cluster belongs to the postgres user.
set -euo pipefail
BIN=/usr/lib/postgresql/15/bin
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
# A port is taken when something listens on it, and also when any socket, an outgoing
# connection's own end among them, holds it: the server could not bind it then either.
port_taken() {
    local hex
    hex=$(printf ':%04X ' "$1")
    grep -qs -- "$hex" /proc/net/tcp /proc/net/tcp6 && return 0
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
# Writes the durability settings of the cluster in DIR, replacing earlier ones: on or off.
durability() {
    local conf=$1/postgresql.conf value=$2
    sed -i -E '/^(fsync|synchronous_commit|full_page_writes) = /d' "$conf"
    printf 'fsync = %s\nsynchronous_commit = %s\nfull_page_writes = %s\n' \
        "$value" "$value" "$value" >>"$conf"
}
case "${1:-}" in
start)
    dir=$2 port=$3
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    if [ ! -f "$dir/PG_VERSION" ]; then
        pwfile=$(mktemp); echo "tabel_admin" >"$pwfile"; chmod 644 "$pwfile"
        # A throwaway cluster is not flushed to disk at its creation either ("durable" flushes
        # what was written unflushed).
        nosync=(--no-sync)
        [ "${4:-}" = durable ] && nosync=()
        as_owner "$BIN/initdb" -D "$dir" -U tabel_admin --pwfile="$pwfile" -E UTF8 \
            --locale=C.UTF-8 --auth-local=trust --auth-host=scram-sha-256 "${nosync[@]}" >/dev/null
        rm -f "$pwfile"
        cat >>"$dir/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
max_connections = 200
CONF
    fi
    if [ "${4:-}" = durable ]; then durability "$dir" on; else durability "$dir" off; fi
    sed -i "s/^port = .*//" "$dir/postgresql.conf"
    echo "port = $port" >>"$dir/postgresql.conf"
    as_owner "$BIN/pg_ctl" -D "$dir" -l "$dir/server.log" -w -t 60 start >/dev/null
    ;;
durable)
    dir=$2
    durability "$dir" on
    if [ -f "$dir/postmaster.pid" ]; then
        # All three take effect on reload; then what was written without flushing is flushed.
        as_owner "$BIN/pg_ctl" -D "$dir" reload >/dev/null
        sync
    fi
    ;;
stop)
    dir=$2
    [ -f "$dir/postmaster.pid" ] && as_owner "$BIN/pg_ctl" -D "$dir" -m fast -w stop >/dev/null || true
    ;;
standby)
    primary=$2 dir=$3 port=$4
    # The primary's own settings from initdb allow it: wal_level replica, ten WAL senders, and
    # replication connections of its superuser over its socket without a password.
    pport=$(sed -n 's/^port = //p' "$primary/postgresql.conf" | tail -n 1)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    chmod 700 "$dir"
    # The copy of a throwaway primary skips flushing to disk as the primary does.
    nosync=()
    grep -q '^fsync = off' "$primary/postgresql.conf" && nosync=(--no-sync)
    # The primary's socket sits in its folder: the copy passes it over with a warning.
    as_owner "$BIN/pg_basebackup" -h "$primary" -p "$pport" -U tabel_admin -D "$dir" -R \
        -X stream -c fast "${nosync[@]}" 2> >(grep -v 'skipping special file' >&2)
    # The copy took the primary's socket lock file, its socket folder and its port;
    # application_name names it to the primary, whose synchronous_standby_names may list it.
    rm -f "$dir"/.s.PGSQL.*.lock
    sed -i -E '/^(unix_socket_directories|port) = /d' "$dir/postgresql.conf"
    printf "unix_socket_directories = '%s'\nport = %s\n" "$dir" "$port" >>"$dir/postgresql.conf"
    sed -i -E "s/^primary_conninfo = '/primary_conninfo = 'application_name=tabel_standby /" \
        "$dir/postgresql.auto.conf"
    as_owner "$BIN/pg_ctl" -D "$dir" -l "$dir/server.log" -w -t 60 start >/dev/null
    if [ "${5:-}" = sync ]; then
        # Set on the primary alone: once promoted, the standby must not wait for a standby of
        # its own that is not there. ALTER SYSTEM outlives the durability lines of "start".
        as_owner psql -X -q -h "$primary" -p "$pport" -U tabel_admin -d postgres \
            -c "ALTER SYSTEM SET synchronous_standby_names = 'tabel_standby'" \
            -c "ALTER SYSTEM SET synchronous_commit = on" -c "SELECT pg_reload_conf()" >/dev/null
        # Waits until the primary counts it as its synchronous standby.
        for _ in $(seq 1 300); do
            state=$(as_owner psql -X -tA -h "$primary" -p "$pport" -U tabel_admin -d postgres \
                -c "SELECT sync_state FROM pg_stat_replication WHERE application_name = 'tabel_standby'")
            [ "$state" = sync ] && break
            sleep 0.1
        done
        [ "$state" = sync ] || { echo "pg.sh: the standby did not become synchronous" >&2; exit 1; }
    fi
    ;;
promote)
    dir=$2
    as_owner "$BIN/pg_ctl" -D "$dir" -w -t 60 promote >/dev/null
    ;;
crash)
    dir=$2
    pid=$(head -n 1 "$dir/postmaster.pid")
    # The server's processes are its children, each in a session of its own.
    kill -9 "$pid" $(ps -o pid= --ppid "$pid") 2>/dev/null || true
    # Dead once a zombie: its parent reaps it when it will.
    while kill -0 "$pid" 2>/dev/null && ! grep -qs '^State:.*zombie' "/proc/$pid/status"; do
        sleep 0.05
    done
    ;;
restart)
    dir=$2
    as_owner "$BIN/pg_ctl" -D "$dir" -m fast -w -l "$dir/server.log" restart >/dev/null
    ;;
free-port)
    p=$2
    while port_taken "$p"; do p=$((p + 1)); done
    echo "$p"
    ;;
*) echo "usage: pg.sh start DIR PORT [durable] | durable DIR | stop DIR | restart DIR |" \
        "free-port FROM | standby PRIMARY DIR PORT [sync] | promote DIR |" \
        "crash DIR" >&2; exit 2 ;;
esac
