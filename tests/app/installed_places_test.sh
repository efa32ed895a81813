#!/usr/bin/env bash
# Runs the real program as installed (PREFIX/bin beside PREFIX/share with its
# desktop entry) for a user whose home and settings are temporary folders:
# a snapshot goes to ~/Pictures/ZARVO, made for it, with the PNG beside the
# BMP even without nconvert; a conf.ini in $XDG_CONFIG_HOME/zarvo is read and
# its IMAGE_PATH sends the next snapshot elsewhere.
#   installed_places_test.sh PROGRAM DESKTOP_ENTRY SAMPLE_LOG
set -euo pipefail
program=$1 entry=$2 sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix home=$work/home
mkdir -p "$prefix/bin" "$prefix/share/applications" "$home" "$work/logs" "$work/shots" \
  "$work/no-programs"
cp "$program" "$prefix/bin/zarvo-decoder"
cp "$entry" "$prefix/share/applications/"
cp "$sample" "$work/logs/pass 7.kss"

# Starts the program on a virtual display with the log, clicks "S" until
# WANTED exists, and ends it. No nconvert on its PATH: the window writes the PNG.
snapshot() {
  local wanted=$1
  # shellcheck disable=SC2016
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    work=$1 wanted=$2
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
      PATH=$work/no-programs QT_QPA_PLATFORM=xcb \
      "$work/prefix/bin/zarvo-decoder" "$work/logs/pass 7.kss" >"$work/program.log" 2>&1 &
    pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    title="ZARVO FM Telemetry Decoder (TESSOR)"
    for _ in $(seq 100); do
      window=$(xdotool search --onlyvisible --name "^${title//(/\\(}" 2>/dev/null | head -1 || true)
      [ -n "$window" ] && break
      kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; exit 1; }
      sleep 0.1
    done
    [ -n "$window" ] || { echo "no window within 10 seconds" >&2; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # "S" is 8 px from the left and 9 px above the bottom of the client area.
    for _ in $(seq 20); do
      xdotool mousemove --window "$window" 24 $((HEIGHT - 20)) click 1
      sleep 0.5
      if [ -s "$wanted" ]; then break; fi
    done
  ' _ "$work" "$1"
  [ -s "$wanted" ] || {
    echo "no $wanted; the program said:" >&2
    cat "$work/program.log" >&2
    find "$work" -name '*.bmp' -o -name '*.png' >&2
    exit 1
  }
}

# Is a PNG (and not a BMP under another name)?
is_png() { [ "$(head -c 4 "$1" | tail -c 3)" = "PNG" ]; }

pictures=$home/Pictures/ZARVO
snapshot "$pictures/pass 7.png"
[ "$(head -c 2 "$pictures/pass 7.bmp")" = "BM" ] || { echo "no BMP in $pictures" >&2; exit 1; }
is_png "$pictures/pass 7.png" || { echo "$pictures/pass 7.png is no PNG" >&2; exit 1; }
[ ! -e "$prefix/bin/pass 7.bmp" ] || { echo "the snapshot went beside the program" >&2; exit 1; }

mkdir -p "$home/.config/zarvo"
printf 'IMAGE_PATH = %s/shots/\r\n' "$work" >"$home/.config/zarvo/conf.ini"
snapshot "$work/shots/pass 7.png"
is_png "$work/shots/pass 7.png" || { echo "$work/shots/pass 7.png is no PNG" >&2; exit 1; }
echo "installed: snapshots in $pictures, then where \$XDG_CONFIG_HOME/zarvo/conf.ini says"
