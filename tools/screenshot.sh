#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the window with the sample pass loaded),
# docs/chart.png (its chart with three channels, zoomed, and the read-out) and
# docs/screenshot-live.png (the same pass received from a TNC on loopback),
# docs/screenshot-limits.png (the pass against examples/sample-limits.ini) and
# docs/screenshot-history.png (the History window on an archive of a month
# of generated passes, against limits some of them cross) and
# docs/screenshot-history-orbit.png (four weeks of History with the example
# elements: the shadow shaded, the passes the generated logs missed greyed).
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

# Four weeks around the example elements' epoch: every predicted pass from
# 10° up heard but every sixth, each a generated log from a minute after AOS.
month=$(mktemp -d)
trap 'rm -rf "$history" "$month"' EXIT
printf '[station]\nlatitude = 49.73145\nlongitude = 8.95564\n' >"$month/station.ini"
decode=(build/dev/src/cli/zarvo-decode)
"${decode[@]}" orbit elements --archive "$month/archive.sqlite" examples/sample-elements.tle \
  >/dev/null
n=0
"${decode[@]}" orbit passes --archive "$month/archive.sqlite" --config "$month/station.ini" \
  --from 2017-04-24 --to 2017-05-20 --min-elevation 10 |
  while IFS=$'\t' read -r aos _ los _; do
    n=$((n + 1))
    ((n % 6 == 0)) && continue
    rises=$(date -u -d "$aos" +%s)
    sets=$(date -u -d "$los" +%s)
    build/dev/tools/make-sample-log --frames $(((sets - rises - 120) / 7)) --seed "$n" \
      --start "$(date -u -d "@$((rises + 60))" '+%Y-%m-%d %H:%M:%S')" "$month/pass-$n.kss" \
      >/dev/null
  done
"${decode[@]}" archive import --archive "$month/archive.sqlite" "$month"/pass-*.kss >/dev/null
build/dev/tools/make-screenshot --history-orbit "$month/station.ini" "$month/archive.sqlite" \
  docs/screenshot-history-orbit.png

echo "docs/screenshot.png, docs/chart.png, docs/screenshot-live.png," \
  "docs/screenshot-limits.png, docs/screenshot-history.png and" \
  "docs/screenshot-history-orbit.png written"
