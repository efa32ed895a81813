#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the window with the sample pass loaded) and
# docs/screenshot-live.png (the same pass received from a TNC on loopback).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh dev >/dev/null
build/dev/tools/make-screenshot examples/sample-pass.kss docs/screenshot.png
build/dev/tools/make-screenshot --live examples/sample-pass.kss docs/screenshot-live.png
echo "docs/screenshot.png and docs/screenshot-live.png written"
