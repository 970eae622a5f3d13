#!/usr/bin/env bash
# Builds the benchmark suite in Release (build-bench/), generates the large
# catalogues it needs once, runs every measure and prints one table: each
# measure, its floor measured in the same run, the ratio, and the target.
#   scripts/bench.sh [--json FILE] [Google Benchmark options...]
# --json FILE also writes Google Benchmark's JSON to FILE. Nothing here asserts
# a time: the table reports what is met and what is missed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --json) args+=("--benchmark_out=$(realpath -m "$2")" "--benchmark_out_format=json"); shift 2 ;;
        *) args+=("$1"); shift ;;
    esac
done

scripts/install-deps.sh --bench
out="$root/build-bench"
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DKVARTSON_BENCH=ON >/dev/null
cmake --build "$out" -j "$(nproc)" --target kvartson_bench make_catalogue demo_catalogue

# Large working directories: the demo's files around a catalogue grown to N
# rows per component table. Made again when the generator, the schema or the
# demo's rows changed.
sources="$(cat data/catalogue_generator.cpp src/catalogue/migrations/*.sql data/catalogue/*.sql | sha1sum)"
for rows in 20000 100000; do
    dir="$out/large-$rows"
    if [ ! -f "$dir/Data/data.sqlite" ] || [ "$(cat "$dir/sources" 2>/dev/null)" != "$sources" ]; then
        echo "Generating a catalogue of $rows rows per component table in $dir"
        rm -rf "$dir"
        mkdir -p "$dir/Data"
        cp "$out"/demo/Data/Dim*.ini "$dir/Data/"
        cp -r "$out/demo/Images" "$out/demo/Reports" "$dir/"
        "$out/data/make_catalogue" --rows "$rows" "$dir/Data/data.sqlite" "$root"/data/catalogue/*.sql
        echo "$sources" > "$dir/sources"
    fi
done

# The round-trip counts need a catalogue server: KVARTSON_BENCH_PG_URL's, or
# a private one started here for the run when PostgreSQL is installed;
# without either that group says it was skipped.
if [ -z "${KVARTSON_BENCH_PG_URL:-}" ] && [ -x /usr/lib/postgresql/15/bin/initdb ]; then
    cluster="$(mktemp -d)"
    trap 'scripts/pg-cluster.sh stop "$cluster" || true; rm -rf "$cluster"' EXIT
    if url="$(scripts/pg-cluster.sh start "$cluster")"; then
        export KVARTSON_BENCH_PG_URL="$url"
    fi
fi

export QT_QPA_PLATFORM="offscreen:configfile=$root/tests/support/offscreen.json"
export KVARTSON_BENCH_DIR="$out"
"$out/bench/kvartson_bench" "${args[@]}"
