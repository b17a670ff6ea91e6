#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build, one per core at a time: each first replays its kept
# regression inputs, then fuzzes for SECONDS from its seeds and the corpus that earlier runs grew,
# or until FUZZ_RUNS executions (environment; unlimited when unset or -1). Prints executions per
# second and in total per target; fails when any target finds something (the input lands in
# BUILD/fuzz/findings/).
# Usage: [FUZZ_RUNS=N] fuzz/run.sh BUILD_DIR SECONDS [TARGET...]   (TARGET: frame, names, ...)
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

if [ $# -gt 0 ]; then
    names=("$@")
else
    names=()
    for exe in "$build"/fuzz/fuzz_*; do
        [ -f "$exe" ] && [ -x "$exe" ] && names+=("${exe##*/fuzz_}")
    done
fi
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's platform plugin and the font libraries keep allocations until exit (as in the tests).
export LSAN_OPTIONS=suppressions=$here/../tests/lsan.supp

# Targets run side by side, one per core (FUZZ_JOBS to choose); the table comes in target order.
jobs_max=${FUZZ_JOBS:-$(nproc)}

fuzz_one() {
    local name=$1
    local exe=$build/fuzz/fuzz_$name
    local work=$build/fuzz/corpus/$name
    local findings=$build/fuzz/findings/$name
    local log=$build/fuzz/$name.log
    mkdir -p "$work" "$findings"
    rm -f "$build/fuzz/$name.row"
    if compgen -G "$here/regressions/$name/*" > /dev/null; then
        "$exe" "$here"/regressions/"$name"/* > "$log" 2>&1 || {
            tail -n 60 "$log"
            echo "$name: a kept regression input fails again" >&2
            return 1
        }
    fi
    local started=$SECONDS
    "$exe" -max_total_time="$seconds" -runs="${FUZZ_RUNS:--1}" -print_final_stats=1 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$findings/" "$work" "$here/corpus/$name" > "$log" 2>&1 || {
        tail -n 60 "$log"
        echo "$name: finding, input kept in $findings" >&2
        return 1
    }
    local executions rate
    executions=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    rate=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")
    printf '%-16s %12s %14s %10s\n' "$name" "$rate" "$executions" $((SECONDS - started)) \
        > "$build/fuzz/$name.row"
}

for name in "${names[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do
        wait -n || true
    done
    fuzz_one "$name" &
done
wait

# A target without its row failed (the reason is printed above).
failed=0
printf '%-16s %12s %14s %10s\n' target 'execs/s' 'executions' 'seconds'
for name in "${names[@]}"; do
    cat "$build/fuzz/$name.row" 2> /dev/null || { printf '%-16s %s\n' "$name" failed; failed=1; }
done
exit $failed
