#!/usr/bin/env bash
# Writes a PNG of every window of the program on the demo catalogue, under
# Russian settings, as on a 1366 x 768 laptop and on a 1920 x 1080 screen:
#   scripts/screenshots.sh [FOLDER]     (default build/screenshots)
# gives FOLDER/1366x768/f_main.png, FOLDER/1920x1080/f_report.png, ... for
# anyone reviewing a change to look at. Builds what it needs first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build/screenshots}")"
cd "$root"
scripts/build.sh

config_dir=$(mktemp -d)
trap 'rm -rf "$config_dir"' EXIT
for size in 1366x768 1920x1080; do
    width=${size%x*}
    height=${size#*x}
    # The headless screen of that size, as the tests' own (tests/support/offscreen.json).
    cat > "$config_dir/$size.json" <<JSON
{
    "synchronousWindowSystemEvents": false,
    "windowFrameMargins": false,
    "screens": [
        { "name": "screen", "x": 0, "y": 0, "width": $width, "height": $height,
          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 }
    ]
}
JSON
    rm -rf "${out:?}/$size"
    LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
    QT_QPA_PLATFORM="offscreen:configfile=$config_dir/$size.json" \
    KVARTSON_DEMO_DIR="$root/build/demo" \
        build/tests/kvartson_screenshots "$out/$size"
done
