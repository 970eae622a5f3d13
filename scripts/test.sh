#!/usr/bin/env bash
# Builds everything and runs every test headless.
#   scripts/test.sh              the plain build in build/
#   scripts/test.sh --sanitize   a second tree in build-sanitize/ with
#                                AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

# The tests run in the users' locale, for Qt and the C library alike (a
# decimal comma); scripts/install-deps.sh generates it.
use_users_locale() {
    export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
}

# The server tests run against a PostgreSQL server of their own, in a
# temporary folder, stopped at the end whatever happens; with it they may not
# skip.
start_test_server() {
    pg_dir=$(mktemp -d)
    trap 'scripts/pg-cluster.sh stop "$pg_dir" || true; rm -rf "$pg_dir"' EXIT
    KVARTSON_TEST_PG_URL=$(scripts/pg-cluster.sh start "$pg_dir")
    export KVARTSON_TEST_PG_URL KVARTSON_REQUIRE_PG=1
}

if [ "${1:-}" != "--sanitize" ]; then
    scripts/build.sh
    start_test_server
    use_users_locale
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    # The number table, the file readers and the command line once more under
    # C.UTF-8, as a script on a server would start the program.
    LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest --test-dir build --output-on-failure -j "$(nproc)" \
        -R 'tst_numbers|tst_inifile|tst_configurationfile|tst_fuzzinputs|tst_templatedocument|tst_commandline'
    exit
fi

scripts/install-deps.sh
# -O1 keeps the instrumented build quick and its stack traces readable; the
# benchmarks are left out, since they time nothing under the sanitizers.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARTSON_SANITIZE=ON -DKVARTSON_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" >/dev/null
cmake --build build-sanitize -j "$(nproc)"

# A leak or fault inside Qt or a system library is suppressed in
# tests/sanitize/lsan.supp, each with the reason.
# intercept_tls_get_addr=0: the leak checker of Debian 12's GCC misreads
# glibc 2.36's dynamic TLS blocks and crashes in its own tracer at exit
# ("Tracer caught signal 11", google/sanitizers#1322); static TLS, stacks
# and the heap are still scanned.
export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:abort_on_error=0:intercept_tls_get_addr=0"
start_test_server
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0"
use_users_locale
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
