#!/usr/bin/env bash
# A plant ten times the demo: the figures of the journal, the timesheet, the month rebuild, the
# workers summary and the resident memory, each at the demo's size (1×) and at ten times it
# (10×), with their ratio held against linear growth. One throwaway cluster with two databases
# of the demo plant, each with its share of generated data:
#   1×:  a day of 3,000 shift-1 records (3,000 more employees), a month of 300 more workers in
#        three shifts, a second day of 10,000 records for the workers summary, and a rebuild of
#        300 workers × 3 shifts × 31 days in a database of its own;
#   10×: 30,000, 3,000, 100,000 and 3,000.
#   bench/run_scale.sh           builds into $TABEL_BENCH_BUILD (default build/) and runs
#   TABEL_BENCH_RUNS=7           runs per figure (the workers summary and the rebuild: 5)
#   TABEL_BENCH_SCALE_ROUNDS=3   times each pair of sizes is run; the table takes the medians
# Exit status 1 when an aim of the table or of a benchmark is missed. Never part of the test run.
source "$(dirname "$0")/common.sh"
runs="${TABEL_BENCH_RUNS:-7}"
few="${TABEL_BENCH_FEW_RUNS:-5}"
rounds="${TABEL_BENCH_SCALE_ROUNDS:-3}"
day=2027-01-15    # the journal's day; no demo record falls on it
summary=2027-01-16 # the workers summary's day
benches=(bench_scale_journal bench_timesheet bench_rebuild bench_report bench_memory)

bench_build build "${benches[@]}"

port=$(scripts/pg.sh free-port 26900)
work=$(mktemp -d /tmp/tabel-bench-scale.XXXXXX)
chmod 755 "$work" # the cluster inside belongs to postgres when run as root
cleanup() {
    scripts/pg.sh stop "$work/cluster" || true
    rm -rf "$work"
}
trap cleanup EXIT
cluster=$work/cluster
scripts/pg.sh start "$cluster" "$port"
mkdir -m 700 "$work/run"
scripts/load_db.sh "$cluster" "$port" tabel_template # the rebuild's own databases come from it

for k in 1 10; do
    db=tabel_scale$k
    echo "Загрузка ${k}×: демо-завод, $((3000 * k)) записей за $day," \
        "$((300 * k)) работников в табеле, $((10000 * k)) записей за $summary"
    scripts/load_db.sh "$cluster" "$port" "$db" demo
    psql_=(psql -X -q -v ON_ERROR_STOP=1 -h "$cluster" -p "$port" -U tabel_admin -d "$db")
    "${psql_[@]}" -v workers=$((300 * k)) -f bench/timesheet_month.sql
    "${psql_[@]}" -v day=$day -v persons=$((3000 * k)) -v records=$((3000 * k)) \
        -f bench/big_day.sql
    "${psql_[@]}" -v day=$summary -v persons=0 -v records=$((10000 * k)) -f bench/big_day.sql
    # The rows just written are vacuumed now, not by the server's own vacuum in the middle of
    # a benchmark.
    "${psql_[@]}" -c 'vacuum analyze'
    # The program's own config file points at this database with the stored account.
    bench_tabel_conf "$work/home$k" "$port" "$db"
done

# Each benchmark runs at 1× and then at once at 10×, so a load that comes and goes on the
# machine weighs on both sizes alike, and the pair runs $rounds times over: the table takes each
# figure's median over the rounds, and a benchmark's own aims count as missed when they miss in
# most of its rounds. A slow minute of the machine then moves one round, not the table.
declare -A misses=()
at() {
    local k=$1 round=$2
    shift 2
    echo
    echo "=== ${k}×, круг $round из $rounds: $(basename "$1") ==="
    TABEL_BENCH_FIGURES=$work/figures$k.$round XDG_CONFIG_HOME=$work/home$k \
        XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen "$@" || {
        echo "(код завершения $?)"
        local name
        name="$(basename "$1") ${k}×"
        misses[$name]=$((${misses[$name]:-0} + 1))
    }
}
journal() {
    at "$1" "$2" "$build/bench/bench_scale_journal" --server 127.0.0.1 --port "$port" \
        --database "tabel_scale$1" --date $day --runs "$runs"
}
timesheet() {
    at "$1" "$2" "$build/bench/bench_timesheet" --server 127.0.0.1 --port "$port" \
        --database "tabel_scale$1" --runs "$runs"
}
rebuild() {
    at "$1" "$2" "$build/bench/bench_rebuild" --server 127.0.0.1 --port "$port" \
        --login tabel_admin --password tabel_admin --template tabel_template --runs "$few" \
        --workers $((300 * $1)) --no-old
}
report() {
    at "$1" "$2" "$build/bench/bench_report" --server 127.0.0.1 --port "$port" \
        --database "tabel_scale$1" --from $summary --to "$(date -d "$summary + 1 day" +%F)" \
        --runs "$few"
}
memory() {
    at "$1" "$2" "$build/bench/bench_memory" --date $day --limit 300
}
for bench in journal timesheet rebuild report memory; do
    for round in $(seq "$rounds"); do
        for k in 1 10; do
            $bench $k "$round"
        done
    done
done
missed=()
for name in "${!misses[@]}"; do
    if [ $((2 * misses[$name])) -gt "$rounds" ]; then
        missed+=("$name (в ${misses[$name]} из $rounds кругов)")
    fi
done
# Each figure's median over the rounds, in the C form the benchmarks write.
for k in 1 10; do
    cat "$work"/figures$k.* | LC_ALL=C awk -F= '
        { values[$1] = values[$1] " " $2 }
        END {
            for (key in values) {
                n = split(substr(values[key], 2), v, " ")
                for (i = 2; i <= n; ++i)
                    for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) {
                        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
                    }
                print key "=" (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
            }
        }' >"$work/figures$k"
done

# The table. Kinds of aim: "lin" ten times the work in at most 11 times the time; "nlogn" a
# sort of ten times the rows within 1.1 × 10n·log(10n) / (n·log n); "same" the same work
# (a frame, a page) in at most 1.1 times the time; "mb" at most 300 MB at 10×; "floor" the
# journal's open at most 1.15 times the driver's floor at 10×; "count" and "info" are shown
# without an aim.
table=("journal.rows|count|журнал смены 1, строк"
       "journal.open|lin|журнал: открытие"
       "journal.floor|info|журнал: нижняя граница драйвера (тот же запрос)"
       "journal.open_floor|floor|журнал: открытие / нижняя граница, раз"
       "journal.sort.first|nlogn|журнал: первая сортировка по ФИО после открытия")
for c in 0 1 2 3 6 8 10 11 12; do
    table+=("journal.sort.${c}a|nlogn|журнал: сортировка по столбцу $c, по возрастанию"
            "journal.sort.${c}d|nlogn|журнал: сортировка по столбцу $c, по убыванию")
done
table+=("workers.rows|count|список работников, строк"
        "workers.filter.on|lin|работники: фильтр «Ива%»"
        "workers.filter.narrowed|lin|работники: фильтр уточнён до «Иван%»"
        "workers.filter.off|lin|работники: снятие фильтра"
        "timesheet.rows|count|табель: строк трёх смен"
        "timesheet.open|lin|табель: открытие месяца"
        "timesheet.frame|same|табель: кадр прокрутки (медиана кадров)"
        "timesheet.export|lin|табель: выгрузка в Excel"
        "rebuild.records|count|перестроение: записей смен за месяц"
        "rebuild|lin|перестроение месяца"
        "rebuild.set_based|info|  для сравнения: один set-based оператор"
        "report.rows|count|сводка по рабочим: строк запроса"
        "report.pages|count|сводка по рабочим: страниц"
        "report.open|info|сводка: открытие запроса t_Report"
        "report.prepare|lin|сводка: подготовка страниц"
        "report.pdf_page|same|сводка: PDF, на страницу"
        "memory.rows|count|память: записей журнала за день (четыре смены)"
        "memory.opened|info|память: журнал открыт и пролистан, МБ"
        "memory.peak|mb|память: пик, МБ")
echo
echo "Десять раз демо-завод (мс, если не сказано иное; медианы по $rounds кругам)"
# The figures are written in the C form whatever the locale; awk reads them so.
printf '%s\n' "${table[@]}" | LC_ALL=C awk -F'|' -v one="$work/figures1" -v ten="$work/figures10" '
    function load(file, into,    line, eq) {
        while ((getline line < file) > 0) {
            eq = index(line, "=")
            into[substr(line, 1, eq - 1)] = substr(line, eq + 1) + 0
        }
    }
    function num(v) {
        if (v == "")
            return "—"
        v += 0
        return v == int(v) ? sprintf("%d", v) : sprintf(v < 10 ? "%.2f" : "%.1f", v)
    }
    # Right-aligned to w letters: awk may count the bytes of a UTF-8 text.
    function pad(s, w,    bytes) {
        bytes = s
        w += gsub(/[\200-\277]/, "", bytes)
        return sprintf("%" w "s", s)
    }
    BEGIN {
        load(one, a); load(ten, b)
        printf "%s %s %s %s %s  %s\n", pad("1×", 9), pad("10×", 9), pad("10×/1×", 7),
               pad("цель", 9), pad("итог", 4), "показатель"
    }
    {
        key = $1; kind = $2; x = a[key]; y = b[key]
        ratio = (x > 0 && y != "") ? sprintf("%.2f", y / x) : "—"
        aim = ""; ok = 1
        if (kind == "lin") { limit = 11; aim = "≤ 11" }
        else if (kind == "same") { limit = 1.1; aim = "≤ 1,1" }
        else if (kind == "nlogn") {
            n = a["journal.rows"]; m = b["journal.rows"]
            limit = (n > 1 && m > 1) ? 1.1 * m * log(m) / (n * log(n)) : 0
            aim = sprintf("≤ %.1f", limit)
        } else if (kind == "mb") { aim = "≤ 300 МБ" }
        else if (kind == "floor") { aim = "≤ 1,15" }
        if (aim != "") {
            if (x == "" || y == "") ok = 0
            else if (kind == "mb") ok = y <= 300
            else if (kind == "floor") ok = y <= 1.15
            else ok = x > 0 && y / x <= limit
            if (!ok) ++failed
        }
        printf "%s %s %s %s %s  %s\n", pad(num(x), 9), pad(num(y), 9), pad(ratio, 7), pad(aim, 9),
               pad(aim == "" ? "" : ok ? "да" : "НЕТ", 4), $3
    }
    END {
        print ""
        if (failed)
            print "Не достигнуто целей таблицы: " failed
        exit failed ? 1 : 0
    }' || missed+=("таблица")
if [ ${#missed[@]} -gt 0 ]; then
    echo "Не достигнуты цели: ${missed[*]}"
    exit 1
fi
echo "Все цели достигнуты"
