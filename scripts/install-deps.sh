#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all present. Also generates the ru_RU.UTF-8
# locale that the tests run in.
#   scripts/install-deps.sh          what the program and its tests need
#   scripts/install-deps.sh --fuzz   also clang and its libFuzzer runtime
#                                    (scripts/fuzz.sh)
#   scripts/install-deps.sh --bench  also Google Benchmark and the profilers
#                                    the speed work uses (scripts/bench.sh)
# The Debian package (scripts/package.sh, and its test in the suite) needs
# dpkg-shlibdeps and file for its dependencies, rsvg-convert for the icon's
# pictures and the three checkers.
set -euo pipefail

packages=(
    build-essential cmake
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libqt6sql6-sqlite libqt6sql6-psql
    qt6-translations-l10n fonts-liberation fonts-dejavu-core
    pkg-config libxlsxwriter-dev libsqlite3-dev
    poppler-utils unzip python3-openpyxl
    locales
    # Readers of the exports that we did not write: the RTF and XLSX as a
    # word processor and a spreadsheet open them.
    libreoffice-writer-nogui libreoffice-calc-nogui
    postgresql libpq-dev
    dpkg-dev file librsvg2-bin lintian desktop-file-utils appstream
)
# libFuzzer's runtime is in libclang-rt-<version>-dev, which the clang package
# only recommends; the version is Debian 12's clang, 14.
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-14-dev)
# Callgrind (valgrind) counts the instructions of a measure where perf has no
# hardware counters, as on virtual machines; heaptrack shows peak memory.
[ "${1:-}" = "--bench" ] && packages+=(libbenchmark-dev valgrind heaptrack)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run in the users' locale, ru_RU.UTF-8; Debian ships it commented
# out in /etc/locale.gen.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
    echo "Generating the ru_RU.UTF-8 locale"
    if grep -q '^# *ru_RU\.UTF-8 UTF-8' /etc/locale.gen; then
        "${sudo_cmd[@]}" sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^ru_RU\.UTF-8 UTF-8' /etc/locale.gen; then
        echo 'ru_RU.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi
