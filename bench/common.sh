# The benchmark scripts' common start, sourced first: strict mode, the project's top folder as
# the working folder, and `bench_build DEFAULT_FOLDER TARGET...`, which configures the optimized
# build in $TABEL_BENCH_BUILD (DEFAULT_FOLDER when it is unset; $TABEL_CMAKE_ARGS added), builds
# the targets and leaves the folder in $build.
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
