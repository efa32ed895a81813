#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the window with the sample pass loaded),
# docs/chart.png (its chart with three channels, zoomed, and the read-out) and
# docs/screenshot-live.png (the same pass received from a TNC on loopback),
# docs/screenshot-limits.png (the pass against examples/sample-limits.ini) and
# docs/screenshot-history.png (the History window on an archive of a month
# of generated passes, against limits some of them cross).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh dev >/dev/null
build/dev/tools/make-screenshot examples/sample-pass.kss docs/screenshot.png
build/dev/tools/make-screenshot --chart examples/sample-pass.kss docs/chart.png
build/dev/tools/make-screenshot --live examples/sample-pass.kss docs/screenshot-live.png
build/dev/tools/make-screenshot --limits examples/sample-limits.ini examples/sample-pass.kss \
  docs/screenshot-limits.png

history=$(mktemp -d)
trap 'rm -rf "$history"' EXIT
# A month of daytime passes, a log a day; the 8th and 9th unheard.
for day in $(seq -w 1 30); do
  [[ $day == 08 || $day == 09 ]] && continue
  build/dev/tools/make-sample-log --frames 700 --seed "$day" --start "2026-11-$day 05:10:00" \
    "$history/station-$day.kss" >/dev/null
done
build/dev/src/cli/zarvo-decode archive import --archive "$history/archive.sqlite" \
  "$history"/station-*.kss >/dev/null
printf '[Batt Voltage]\nred_low = 7.30\nyellow_low = 7.36\n' >"$history/limits.ini"
build/dev/tools/make-screenshot --history "$history/limits.ini" "$history/archive.sqlite" \
  docs/screenshot-history.png

echo "docs/screenshot.png, docs/chart.png, docs/screenshot-live.png," \
  "docs/screenshot-limits.png and docs/screenshot-history.png written"
