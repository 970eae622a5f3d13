#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/) with clang in build-fuzz/ and runs
# each one for SECONDS (default 60). Prints, per target, the runs made and
# whether a fault was found; a found input is saved as
# tests/fuzz/found/<target>/<kind>-<hash>, printed in base64 on a line
#   fuzz-found <target> <kind>-<hash> <base64>
# and the script exits 1. Turn it into a regular test by fixing the fault:
# tst_fuzzinputs replays every saved input. Targets that do not build are no
# find: the script says so and exits 3.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

scripts/install-deps.sh --fuzz
mkdir -p build-fuzz
if ! { CXX=clang++ cmake -S tests/fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build-fuzz -j "$(nproc)"; } >build-fuzz/build.log 2>&1; then
    grep -m20 -E 'error|Error' build-fuzz/build.log || tail -20 build-fuzz/build.log
    echo "the fuzz targets did not build (build-fuzz/build.log)"
    exit 3
fi

# Faults inside Qt or a system library are suppressed as in the sanitizer suite.
export ASAN_OPTIONS="detect_leaks=1"
# Scratch files of the checks go to memory where it is available: saving
# syncs the file, which on disk would slow the INI target to a crawl.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
for binary in build-fuzz/fuzz_*; do
    [ -x "$binary" ] || continue
    target="${binary#build-fuzz/fuzz_}"
    seeds="tests/fuzz/corpus/$target"
    found="tests/fuzz/found/$target"
    work="build-fuzz/corpus/$target"   # what the run adds; the seeds stay as they are
    mkdir -p "$seeds" "$found" "$work"
    log="build-fuzz/$target.log"
    dict=()
    [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
    status=0
    "$binary" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$found/" "$work" "$seeds" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$status" -eq 0 ]; then
        printf '%-18s %10s runs  nothing found\n' "$target" "${runs:-?}"
    else
        failed=1
        input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
        printf '%-18s %10s runs  FOUND: %s (log %s)\n' "$target" "${runs:-?}" "${input:-see log}" "$log"
        grep -m1 -E '^FAULT:|^==[0-9]+==ERROR|runtime error' "$log" || true
        # The found input itself, on one line, so that it can be replayed from
        # a log whose machine is gone (README: "Replaying a find from a log").
        if [ -n "$input" ] && [ -f "$input" ]; then
            printf 'fuzz-found %s %s %s\n' "$target" "$(basename "$input")" "$(base64 -w0 "$input")"
        fi
    fi
done
exit "$failed"
