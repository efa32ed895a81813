#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the window with the sample pass loaded),
# docs/chart.png (its chart with three channels, zoomed, and the read-out) and
# docs/screenshot-live.png (the same pass received from a TNC on loopback) and
# docs/screenshot-limits.png (the pass against examples/sample-limits.ini).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh dev >/dev/null
build/dev/tools/make-screenshot examples/sample-pass.kss docs/screenshot.png
build/dev/tools/make-screenshot --chart examples/sample-pass.kss docs/chart.png
build/dev/tools/make-screenshot --live examples/sample-pass.kss docs/screenshot-live.png
build/dev/tools/make-screenshot --limits examples/sample-limits.ini examples/sample-pass.kss \
  docs/screenshot-limits.png
echo "docs/screenshot.png, docs/chart.png, docs/screenshot-live.png and" \
  "docs/screenshot-limits.png written"
