#!/usr/bin/env bash
# Every benchmark with an aim, in one run: the data layer, the windows and the start-up on a
# throwaway cluster with the demo plant plus a large day (10,000 shift-1 records of one date and
# 10,000 more employees), the spreadsheet link, then bench/run_startup_x.sh,
# bench/run_failover.sh and bench/run_scale.sh. It ends with "Все цели достигнуты", or names
# what missed its aim (exit status 1).
#   bench/run.sh                 builds into $TABEL_BENCH_BUILD (default build/) and runs
#   TABEL_BENCH_RUNS=20          runs per figure
#   TABEL_BENCH_FAILOVER=0       without the failover table of bench/run_failover.sh
#   TABEL_BENCH_SCALE=0          without the scale table of bench/run_scale.sh at the end
# Never part of the test run.
source "$(dirname "$0")/common.sh"
runs="${TABEL_BENCH_RUNS:-20}"
day=2027-01-15   # no demo record falls on it
db=tabel_bench

bench_build build bench_journal bench_startup bench_entry bench_history bench_report bench_memory \
    bench_xlsx
export TABEL_BENCH_BUILD="$build" # the scripts it runs build there too

port=$(scripts/pg.sh free-port 25900)
cluster=$(mktemp -d /tmp/tabel-bench.XXXXXX)
home=$(mktemp -d /tmp/tabel-bench-home.XXXXXX)
cleanup() {
    scripts/pg.sh stop "$cluster" || true
    rm -rf "$cluster" "$home"
}
trap cleanup EXIT
scripts/pg.sh start "$cluster" "$port"
scripts/load_db.sh "$cluster" "$port" "$db" demo
psql_() { psql -X -q -v ON_ERROR_STOP=1 -h "$cluster" -p "$port" -U tabel_admin -d "$db" "$@"; }

echo "Загрузка большого дня: 10 000 работников и 10 000 записей смены 1 за $day"
psql_ -v day="$day" -v persons=10000 -v records=10000 -f bench/big_day.sql

# Start-up: the program's own config file points at this cluster with the stored account.
bench_tabel_conf "$home" "$port" "$db"
# Each start is timed from just before the launch to the moment the login window has been
# painted, and to the moment its version check is done (the window ready for a login), both of
# which bench_startup prints (microseconds since the epoch).
startup=()
ready=()
for _ in $(seq 1 "${TABEL_BENCH_STARTS:-7}"); do
    launched=${EPOCHREALTIME/[.,]/}
    moments=$(XDG_CONFIG_HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen timeout 60 \
        "$build/bench/bench_startup" 2>>"$home/startup.log") || {
        echo "bench_startup не дошёл до окна входа:" >&2
        cat "$home/startup.log" >&2
        exit 1
    }
    read -r shown checked <<<"$moments"
    startup+=("$(awk -v a="$launched" -v b="$shown" 'BEGIN { printf "%.1f", (b - a) / 1000 }')")
    ready+=("$(awk -v a="$launched" -v b="$checked" 'BEGIN { printf "%.1f", (b - a) / 1000 }')")
done
echo "Запуск до окна входа, мс: ${startup[*]}"
echo "Запуск до проверки версии, мс: ${ready[*]}"

# A missed aim is reported at the end; the other benchmarks still run.
missed=()
XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen "$build/bench/bench_journal" \
    --server 127.0.0.1 --port "$port" --database "$db" --date "$day" --runs "$runs" \
    --startup-ms "$(IFS=,; echo "${startup[*]}")" --ready-ms "$(IFS=,; echo "${ready[*]}")" \
    || missed+=("bench_journal")

# The entry editor on the same large day. The records it changes need a requisition line; they
# get one here as history written before the database kept the lines' need (the clerk's login may
# not move a record to another line).
psql_ <<SQL
SET session_replication_role = replica;
UPDATE accounts_dep.smena s SET id_doc_item = (SELECT min(ri.id) FROM mnf_doc.requisition_item ri
                                               WHERE ri.id_doc = s.id_doc)
WHERE s.id IN (SELECT id FROM accounts_dep.smena WHERE data = DATE '$day' AND smena = 1
               AND ok = 'no' AND brak < kol_vo ORDER BY id LIMIT 2 * $runs);
SQL
XDG_CONFIG_HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen "$build/bench/bench_entry" \
    --date "$day" --runs "$runs" || missed+=("bench_entry")

# The record history: a save with and without it, and its window on a few hundred thousand
# history rows of the large day's records (TABEL_BENCH_HISTORY_ROWS, 300,000 by default).
psql_ -v day="$day" -v rows="${TABEL_BENCH_HISTORY_ROWS:-300000}" -f bench/history_rows.sql
XDG_CONFIG_HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen "$build/bench/bench_history" \
    --date "$day" --runs "$runs" --server 127.0.0.1 --port "$port" --database "$db" \
    || missed+=("bench_history")

# Resident memory: every window created, a login, the large day's journal shown and scrolled.
XDG_CONFIG_HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen "$build/bench/bench_memory" \
    --date "$day" || missed+=("bench_memory")

# The workers summary over the large day: 10,000 rows of its query, one per worker.
XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen "$build/bench/bench_report" \
    --server 127.0.0.1 --port "$port" --database "$db" --from "$day" \
    --to "$(date -d "$day + 1 day" +%F)" --runs "${TABEL_BENCH_REPORT_RUNS:-7}" \
    || missed+=("bench_report")

# The spreadsheet link alone: the month's sheet of 1,000 workers against plain libxlsxwriter.
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$home "$build/bench/bench_xlsx" "$runs" || missed+=("bench_xlsx")

# The real program's start-up on an X server of its own against a minimal Qt window.
bench/run_startup_x.sh || missed+=("run_startup_x.sh")

# A primary and its standby of their own: the list's cost at connecting and the failover
# (TABEL_BENCH_FAILOVER=0 leaves it out).
if [ "${TABEL_BENCH_FAILOVER:-1}" != 0 ]; then
    bench/run_failover.sh || missed+=("run_failover.sh")
fi

# A plant ten times the demo, on a cluster of its own (TABEL_BENCH_SCALE=0 leaves it out).
if [ "${TABEL_BENCH_SCALE:-1}" != 0 ]; then
    cleanup
    trap - EXIT
    bench/run_scale.sh || missed+=("run_scale.sh")
fi
echo
if [ ${#missed[@]} -gt 0 ]; then
    echo "bench/run.sh: не достигнуты цели: ${missed[*]}"
    exit 1
fi
echo "bench/run.sh: Все цели достигнуты"
