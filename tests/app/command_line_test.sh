#!/usr/bin/env bash
# What the window's program answers on the command line without a window:
# help and version, wrong usage, and no display to show the window on.
# Usage: command_line_test.sh ZARVO_DECODER
set -uo pipefail
program=$1
fail() { echo "FAIL: $*"; exit 1; }

# Runs the program without any display; sets status and out (both streams).
run() {
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" 2>&1)
  status=$?
}

for option in -h --help; do
  run "$option"
  [ $status -eq 0 ] && grep -q "Usage: " <<<"$out" || fail "$option: $status: $out"
done
for option in -v --version; do
  run "$option"
  [ $status -eq 0 ] && grep -qE "^ZARVO FM Telemetry Decoder [0-9]+\.[0-9]+\.[0-9]+$" <<<"$out" ||
    fail "$option: $status: $out"
done
run --bogus
[ $status -eq 2 ] && grep -q "Unknown option 'bogus'" <<<"$out" || fail "--bogus: $status: $out"
run
[ $status -eq 1 ] && [ "$(wc -l <<<"$out")" -eq 1 ] && grep -q "no display" <<<"$out" ||
  fail "no display: $status: $out"
echo "command line: fine"
