#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the window with the sample pass loaded.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh dev >/dev/null
build/dev/tools/make-screenshot examples/sample-pass.kss docs/screenshot.png
echo "docs/screenshot.png written"
