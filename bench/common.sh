# The benchmark scripts' common start, sourced first: strict mode, the project's top folder as
# the working folder, and
#   bench_build DEFAULT_FOLDER TARGET...  configures the optimized build in $TABEL_BENCH_BUILD
#                                         (DEFAULT_FOLDER when it is unset; $TABEL_CMAKE_ARGS
#                                         added), builds the targets, leaves the folder in $build;
#   bench_tabel_conf CONFIG_HOME PORT DB  writes the program's tabel.conf under the config folder
#                                         of a run: the cluster on 127.0.0.1 at PORT, database
#                                         DB, the stored account.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"

bench_build() {
    build="${TABEL_BENCH_BUILD:-$1}"
    shift
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TABEL_CMAKE_ARGS:-} \
        >/dev/null
    cmake --build "$build" $(printf -- '--target %s ' "$@")
}

bench_tabel_conf() {
    mkdir -p "$1/tabel"
    printf '[General]\nserver=127.0.0.1\nport=%s\ndatabase=%s\nlogin=wvk\npassword=wuvbzad\n' \
        "$2" "$3" >"$1/tabel/tabel.conf"
}
