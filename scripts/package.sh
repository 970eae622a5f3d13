#!/usr/bin/env bash
# Builds the Debian package build-package/kvartson_<version>_amd64.deb with
# CMake's install rules and CPack, then checks it with Debian's checkers
# (desktop-file-validate, appstreamcli, lintian): their warnings are printed,
# an error of theirs fails the script.
#   scripts/package.sh                      configures and builds build-package/
#                                           with Debian's hardening flags
#   scripts/package.sh --tree DIR [--output OUT]
#                                           packs DIR, an already configured
#                                           build tree of these sources (the
#                                           suite packs build/ so, without
#                                           compiling anything twice), into
#                                           OUT (default DIR); installs nothing
# Prints the package's path last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

tree=
output=
while [ $# -gt 0 ]; do
    case "$1" in
        --tree) tree="$(realpath -m "$2")"; shift 2 ;;
        --output) output="$(realpath -m "$2")"; shift 2 ;;
        *) echo "usage: $0 [--tree DIR [--output OUT]]" >&2; exit 2 ;;
    esac
done

if [ -z "$tree" ]; then
    scripts/install-deps.sh
    tree="$root/build-package"
    # Debian's own compiler and linker flags, every hardening one included.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
[ -f "$tree/CPackConfig.cmake" ] || { echo "$0: $tree is not a configured build tree" >&2; exit 1; }
output="${output:-$tree}"
mkdir -p "$output"
cmake --build "$tree" -j "$(nproc)" --target kvartson make_catalogue demo_catalogue packaging_files >/dev/null

rm -f "$output"/kvartson_*.deb
cpack --config "$tree/CPackConfig.cmake" -B "$output" >"$output/cpack.log" 2>&1 || {
    cat "$output/cpack.log" >&2
    exit 1
}
rm -rf "$output/_CPack_Packages"
package=$(ls "$output"/kvartson_*.deb)

# The checkers look at the files as installed.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
failed=0
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || failed=1
appstreamcli validate --no-net --no-color "$unpacked"/usr/share/metainfo/*.metainfo.xml || failed=1
# Lintian refuses nothing as root but says so; that note is not a finding.
lintian --fail-on error --no-tag-display-limit "$package" >"$output/lintian.log" 2>&1 || failed=1
grep -v "running with root privileges" "$output/lintian.log" || true
if [ "$failed" -ne 0 ]; then
    echo "$0: the checkers found errors in $package" >&2
    exit 1
fi
echo "$package"
