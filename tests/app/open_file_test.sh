#!/usr/bin/env bash
# Starts the real program on a virtual X display with a log named on its
# command line, and finds that log loaded through the window itself: a click
# on its snapshot button "S" saves the window under the loaded file's name,
# which exists only once the file has become the loaded one. The folder of
# the load must then be in the (temporary) user settings, and its frames in
# the (temporary) station archive.
#   open_file_test.sh PROGRAM SAMPLE_LOG
set -euo pipefail
program=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the program, so that its conf.ini can send snapshots to $work/shots/.
mkdir -p "$work/bin" "$work/shots" "$work/logs" "$work/config"
cp "$program" "$work/bin/zarvo-decoder"
printf 'IMAGE_PATH = %s/shots/\r\nSCREENSHOT = YES\r\n' "$work" >"$work/bin/conf.ini"
cp "$sample" "$work/logs/pass 7.kss"

# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  work=$1
  cd "$work"  # the file is named relative to here
  XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=xcb \
    bin/zarvo-decoder "logs/pass 7.kss" \
    >"$work/program.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  title="ZARVO FM Telemetry Decoder (TESSOR)"
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^${title//(/\\(}" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the program ended:" >&2; cat "$work/program.log" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window within 10 seconds" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # "S" is 8 px from the left and 9 px above the bottom of the client area,
  # which ends at the bottom of the window: its middle is (24, HEIGHT - 20).
  for _ in $(seq 20); do
    xdotool mousemove --window "$window" 24 $((HEIGHT - 20)) click 1
    sleep 0.5
    if [ -s "$work/shots/pass 7.bmp" ]; then break; fi
  done
' _ "$work"

if [ "$(head -c 2 "$work/shots/pass 7.bmp" 2>/dev/null)" != "BM" ]; then
  echo "no snapshot named after the loaded file; the program said:" >&2
  cat "$work/program.log" >&2
  ls -la "$work/shots" >&2
  exit 1
fi
grep -qxF "LastLoadFolder=$work/logs" "$work/config/zarvo/zarvo-decoder.conf" || {
  echo "the folder of the load was not kept:" >&2
  cat "$work/config/zarvo/zarvo-decoder.conf" >&2 || true
  exit 1
}
# The load went into the station archive in the (temporary) data home.
[ -s "$work/data/zarvo/archive.sqlite" ] || {
  echo "the load was not archived in $work/data/zarvo:" >&2
  ls -laR "$work/data" >&2 || true
  exit 1
}
echo "loaded: snapshot $work/shots/pass 7.bmp, folder kept, frames archived"
