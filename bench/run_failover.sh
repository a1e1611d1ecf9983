#!/usr/bin/env bash
# A primary and its synchronous streaming standby on throwaway clusters of their own (the demo
# plant on the primary): bench_failover times the start-up's connection with a list of two
# servers against one, and the failover, from the standby's promotion to the program's first
# action that succeeds.
#   bench/run_failover.sh          builds into $TABEL_BENCH_BUILD (default build/) and runs
#   TABEL_BENCH_CONNECTS=30        rounds of the connection legs
#   TABEL_BENCH_FAILOVERS=5        failovers (each makes the old primary a standby again)
# Never part of the test run.
source "$(dirname "$0")/common.sh"
db=tabel_bench

bench_build build bench_failover

work=$(mktemp -d /tmp/tabel-failover.XXXXXX)
chmod 755 "$work"
cleanup() {
    scripts/pg.sh stop "$work/a" || true
    scripts/pg.sh stop "$work/b" || true
    rm -rf "$work"
}
trap cleanup EXIT
port_a=$(scripts/pg.sh free-port 26700)
port_b=$(scripts/pg.sh free-port $((port_a + 1)))
scripts/pg.sh start "$work/a" "$port_a"
scripts/load_db.sh "$work/a" "$port_a" "$db" demo
scripts/pg.sh standby "$work/a" "$work/b" "$port_b" sync
XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen "$build/bench/bench_failover" \
    --pgsh "$top/scripts/pg.sh" --dirs "$work/a,$work/b" --ports "$port_a,$port_b" \
    --database "$db" --connects "${TABEL_BENCH_CONNECTS:-30}" \
    --rounds "${TABEL_BENCH_FAILOVERS:-5}"
