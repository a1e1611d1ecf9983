#!/usr/bin/env bash
# Loads a database into a running local cluster.
#   load_db.sh SOCKETDIR PORT DBNAME [demo [DAY]]
# Creates the demo logins (once per cluster), the database with the whole schema, and with
# "demo" the demo plant's data as well: the records of the month before DAY's month and of DAY
# (yyyy-mm-dd). Without DAY the demo is the one the tests and benchmarks know, as of 2026-12-10;
# ./run.sh gives today.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
sock=$1 port=$2 name=$3 demo=${4:-} day=${5:-2026-12-10}
psql_() { psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -p "$port" -U tabel_admin "$@"; }
psql_ -d postgres -f "$top/schema/roles.sql" >/dev/null
psql_ -d postgres -c "CREATE DATABASE \"$name\" ENCODING 'UTF8' TEMPLATE template0" >/dev/null
psql_ -d "$name" -f "$top/schema/install.sql" >/dev/null
psql_ -d "$name" -f "$top/schema/rules.sql" >/dev/null
psql_ -d "$name" -f "$top/schema/keys.sql" >/dev/null
psql_ -d "$name" -f "$top/schema/history.sql" >/dev/null
psql_ -d "$name" -f "$top/schema/grants.sql" >/dev/null
if [ "$demo" = demo ]; then
    psql_ -d "$name" -v demo_day="$day" -f "$top/schema/demo.sql" >/dev/null
fi
