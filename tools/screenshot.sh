#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the window with the sample pass loaded),
# docs/chart.png (its chart with three channels, zoomed, and the read-out) and
# docs/screenshot-live.png (the same pass received from a TNC on loopback).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh dev >/dev/null
build/dev/tools/make-screenshot examples/sample-pass.kss docs/screenshot.png
build/dev/tools/make-screenshot --chart examples/sample-pass.kss docs/chart.png
build/dev/tools/make-screenshot --live examples/sample-pass.kss docs/screenshot-live.png
echo "docs/screenshot.png, docs/chart.png and docs/screenshot-live.png written"
