#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the window with the sample pass loaded)
# and docs/chart.png (its chart with three channels, zoomed, and the read-out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh dev >/dev/null
build/dev/tools/make-screenshot examples/sample-pass.kss docs/screenshot.png
build/dev/tools/make-screenshot --chart examples/sample-pass.kss docs/chart.png
echo "docs/screenshot.png and docs/chart.png written"
