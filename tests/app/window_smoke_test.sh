#!/usr/bin/env bash
# Starts the real program on a virtual X display and waits for its window,
# so a missing platform plugin or library fails here and not on a user's desk.
set -euo pipefail
program=$1
title="ZARVO FM Telemetry Decoder (TESSOR)"

# shellcheck disable=SC2016
exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  program=$1 title=$2
  QT_QPA_PLATFORM=xcb "$program" >"${TMPDIR:-/tmp}/zarvo-smoke.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    if xwininfo -root -tree | grep -qF "$title"; then
      kill "$pid"
      echo "window shown"
      exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended before showing its window:" >&2
      cat "${TMPDIR:-/tmp}/zarvo-smoke.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  kill "$pid"
  echo "no window within 10 seconds" >&2
  exit 1
' _ "$program" "$title"
