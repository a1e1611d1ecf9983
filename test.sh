#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against throwaway PostgreSQL clusters.
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)
scripts/setup.sh
TABEL_CMAKE_ARGS="${TABEL_CMAKE_ARGS:-} -DTABEL_WERROR=ON -DTABEL_LINE_TABLES=ON" scripts/build.sh

pgdir=$(mktemp -d /tmp/tabel-test.XXXXXX)
chmod 755 "$pgdir"
cleanup() {
    "$top/scripts/pg.sh" stop "$pgdir/data" || true
    "$top/scripts/pg.sh" stop "$pgdir/restarted" || true
    rm -rf "$pgdir"
}
trap cleanup EXIT
# A cluster with the template every writing test clones and a database of the demo plant.
cluster() {
    scripts/pg.sh start "$1" "$2"
    scripts/load_db.sh "$1" "$2" tabel_template
    scripts/load_db.sh "$1" "$2" tabel_demo demo
}
# The tests' cluster, and a second one for the tests that stop and start their server while
# the others go on: both made at once.
port=$(scripts/pg.sh free-port 25432)
restart_port=$(scripts/pg.sh free-port $((port + 1)))
cluster "$pgdir/data" "$port" & first=$!
cluster "$pgdir/restarted" "$restart_port" & second=$!
wait $first
wait $second

export TABEL_TEST_HOST=127.0.0.1 TABEL_TEST_PORT=$port TABEL_TEST_SOCKET="$pgdir/data"
export TABEL_TEST_RESTART_PORT=$restart_port TABEL_TEST_RESTART_SOCKET="$pgdir/restarted"
export TABEL_TEST_ADMIN=tabel_admin TABEL_TEST_ADMIN_PASSWORD=tabel_admin
export TABEL_TEST_TEMPLATE=tabel_template TABEL_TEST_DEMO=tabel_demo
export TABEL_TEST_PGCTL="$top/scripts/pg.sh"
# The tests' configuration, data and error log stay in the throwaway folder, not the user's.
export XDG_CONFIG_HOME="$pgdir/config" XDG_DATA_HOME="$pgdir/data-home" XDG_STATE_HOME="$pgdir/state"
cd build
# A test waits for the server and for its windows more than it computes: three at a time keep
# two cores busy, where two left a third of the time idle.
ctest --output-on-failure -j3
