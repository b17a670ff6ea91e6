#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build: each first replays its kept regression inputs, then fuzzes
# for SECONDS from its seeds and the corpus that earlier runs grew, or until FUZZ_RUNS executions
# (environment; unlimited when unset or -1). Prints executions per second and in total per target;
# fails on the first finding (the input lands in BUILD/fuzz/findings/).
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

printf '%-16s %12s %14s %10s\n' target 'execs/s' 'executions' 'seconds'
for name in "${names[@]}"; do
    exe=$build/fuzz/fuzz_$name
    work=$build/fuzz/corpus/$name
    findings=$build/fuzz/findings/$name
    log=$build/fuzz/$name.log
    mkdir -p "$work" "$findings"
    if compgen -G "$here/regressions/$name/*" > /dev/null; then
        "$exe" "$here"/regressions/"$name"/* > "$log" 2>&1 || {
            tail -n 60 "$log"
            echo "$name: a kept regression input fails again" >&2
            exit 1
        }
    fi
    started=$SECONDS
    "$exe" -max_total_time="$seconds" -runs="${FUZZ_RUNS:--1}" -print_final_stats=1 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$findings/" "$work" "$here/corpus/$name" > "$log" 2>&1 || {
        tail -n 60 "$log"
        echo "$name: finding, input kept in $findings" >&2
        exit 1
    }
    executions=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    rate=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")
    printf '%-16s %12s %14s %10s\n' "$name" "$rate" "$executions" $((SECONDS - started))
done
