#!/usr/bin/env bash
# Builds the program and the demo working directory (not the tests) and starts
# the program on the demo catalogue (build/demo). Pass another working
# directory, absolute or relative to where you stand, to start it there:
#   scripts/run.sh ~/kvartson
set -euo pipefail
here="$PWD"
cd "$(dirname "$0")/.."
root="$PWD"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target kvartson demo_catalogue
if [ $# -gt 0 ]; then
    workdir="$(cd "$here" && realpath "$1")"
else
    workdir="$root/build/demo"
fi
cd "$workdir"
exec "$root/build/src/kvartson"
