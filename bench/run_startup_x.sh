#!/usr/bin/env bash
# The program's real start-up on an X server (an Xvfb of its own) against a minimal Qt Widgets
# window in the same run: each is timed from just before its launch to its first frame on the
# server, which it prints itself under TABEL_MARK_FIRST_PAINT=1 (app/first_paint.h). The program
# runs on a throwaway cluster with the demo plant and its own tabel.conf (the stored account),
# and ends after its version check; the minimal window ends once painted.
#   bench/run_startup_x.sh          builds into $TABEL_BENCH_BUILD (default build-bench/)
#   TABEL_BENCH_STARTS=30           rounds; each launches both, the first of them in turn
#   TABEL_BENCH_FIGURES=file        startup.x.real, startup.x.minimal, startup.x.ratio appended
# Exit status 1 when the aim (program ≤ 1.2 × the minimal window, medians) is missed.
# Never part of the test run.
source "$(dirname "$0")/common.sh"
export LC_ALL=C.UTF-8 # numbers with a point; ${#text} counts characters
rounds="${TABEL_BENCH_STARTS:-30}"
aim=1.2
db=tabel_bench

bench_build build-bench tabel minimal_window

work=$(mktemp -d /tmp/tabel-startup-x.XXXXXX)
chmod 755 "$work"
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    scripts/pg.sh stop "$work/cluster" || true
    rm -rf "$work"
}
trap cleanup EXIT
port=$(scripts/pg.sh free-port 26800)
scripts/pg.sh start "$work/cluster" "$port"
scripts/load_db.sh "$work/cluster" "$port" "$db" demo

home="$work/home"
mkdir -m 700 "$home"
bench_tabel_conf "$home" "$port" "$db"

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb не запустился:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

# One start of `leg` (real or minimal): the milliseconds from just before its exec to its first
# frame, in $took.
start_once() {
    local leg=$1 program launched painted
    if [ "$leg" = real ]; then program="$build/tabel"; else program="$build/bench/minimal_window"; fi
    launched=${EPOCHREALTIME/[.,]/}
    painted=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u LC_ALL DISPLAY="$display" \
        QT_QPA_PLATFORM=xcb LANG=ru_RU.UTF-8 XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" \
        TABEL_MARK_FIRST_PAINT=1 timeout 60 "$program" 2>>"$work/$leg.log") || {
        echo "$program не дошёл до первого показа окна:" >&2
        cat "$work/$leg.log" >&2
        exit 1
    }
    took=$(awk -v a="$launched" -v b="$painted" 'BEGIN { printf "%.1f", (b - a) / 1000 }')
}

# The first starts fill the caches (fonts, pages of the libraries) for both; not counted.
for leg in real minimal real minimal; do
    start_once "$leg"
done
real=()
minimal=()
for round in $(seq 1 "$rounds"); do
    if ((round % 2)); then order="real minimal"; else order="minimal real"; fi
    for leg in $order; do
        start_once "$leg"
        if [ "$leg" = real ]; then real+=("$took"); else minimal+=("$took"); fi
    done
done

# Median and minimum of the numbers given.
stats() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f %.1f", m, v[1] }'
}
read -r real_med real_min <<<"$(stats "${real[@]}")"
read -r min_med min_min <<<"$(stats "${minimal[@]}")"
ratio=$(awk -v a="$real_med" -v b="$min_med" 'BEGIN { printf "%.2f", a / b }')
ratio_min=$(awk -v a="$real_min" -v b="$min_min" 'BEGIN { printf "%.2f", a / b }')
met=$(awk -v r="$ratio" -v aim="$aim" 'BEGIN { print (r <= aim) ? "да" : "НЕТ" }')

echo "Запуск до первого показа окна на Xvfb ($display), кругов: $rounds (по очереди, каждый круг"
echo "начинает другая нога); нагрузка: $(uptime | sed 's/.*load average: //')"
echo "Программа, мс: ${real[*]}"
echo "Минимальное окно, мс: ${minimal[*]}"
echo
# One row of the table; the columns padded by characters, which printf counts in bytes.
row() {
    local what=$1 median=$2 min=$3 goal=${4:-}
    printf '%s%*s | %*s%s | %*s%s | %s\n' "$what" $((34 - ${#what})) '' \
        $((8 - ${#median})) '' "$median" $((8 - ${#min})) '' "$min" "$goal"
}
row "замер" "медиана" "минимум" "цель"
row "Программа (окно входа), мс" "$real_med" "$real_min"
row "Минимальное окно Qt, мс" "$min_med" "$min_min"
row "Отношение" "$ratio" "$ratio_min" "≤ $aim $met"

if [ -n "${TABEL_BENCH_FIGURES:-}" ]; then
    {
        awk -v v="$real_med" 'BEGIN { printf "startup.x.real=%.4f\n", v }'
        awk -v v="$min_med" 'BEGIN { printf "startup.x.minimal=%.4f\n", v }'
        awk -v a="$real_med" -v b="$min_med" 'BEGIN { printf "startup.x.ratio=%.4f\n", a / b }'
    } >>"$TABEL_BENCH_FIGURES"
fi
[ "$met" = да ]
