#!/usr/bin/env bash
# A pass through a real software TNC: telemetry packets written as text become
# 1200 Bd AFSK audio (gen_packets), Direwolf decodes the audio from its
# standard input and serves the packets as KISS over TCP on a loopback port,
# and zarvo-decode --listen must print and record every one of them.
# Usage: direwolf_end_to_end_test.sh ZARVO_DECODE
set -euo pipefail
decode=$(realpath "$1")

for tool in direwolf gen_packets sox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# Waits up to $1 seconds for $2 to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Whether file $1 holds at least $2 lines; read anew on each call.
has_lines() { [ "$(wc -l <"$1")" -ge "$2" ]; }

fail() {
  echo "FAIL: $*"
  for file in direwolf.log decode.err decode.out; do
    [ -f "$file" ] && { echo "--- $file"; cat "$file"; }
  done
  exit 1
}

# Three telemetry frames. Payload byte 1 (Status Power MCU) tells them apart;
# bytes 2 to 7 set the on-board clock to 2026/12/13 03:04:05.
: >packets.txt
for first in 0A 14 1E; do
  echo "ZARVO>TLM:${first}0504030D0C1A$(printf '00%.0s' {1..33})" >>packets.txt
done
gen_packets -r 48000 -o pass.wav packets.txt >/dev/null
sox pass.wav -t raw -r 48000 -e signed -b 16 -c 1 pass.raw
head -c 96000 /dev/zero >>pass.raw  # a second of silence lets the decoder finish

# Direwolf reads its audio from a pipe we hold open, so it waits for the pass.
mkfifo audio
exec 3<>audio

# A free loopback port below 49151 (Direwolf takes no higher one); try a few.
port=
for attempt in 1 2 3 4 5; do
  candidate=$((20000 + RANDOM % 29000))
  printf 'ADEVICE stdin null\nCHANNEL 0\nMODEM 1200\nKISSPORT %s\nAGWPORT 0\n' "$candidate" \
    >direwolf.conf
  direwolf -c direwolf.conf -r 48000 -t 0 -q hd - <audio >direwolf.log 2>&1 &
  dw_pid=$!
  if wait_for 15 grep -qs "KISS TCP client application 0 on port $candidate" direwolf.log; then
    port=$candidate
    pids+=("$dw_pid")
    break
  fi
  kill "$dw_pid" 2>/dev/null || true
  wait "$dw_pid" 2>/dev/null || true
done
[ -n "$port" ] || fail "Direwolf did not open a KISS port"

start=$(date -u +%s)
"$decode" --listen "127.0.0.1:$port" --record pass.kss >decode.out 2>decode.err &
decode_pid=$!
pids+=("$decode_pid")
wait_for 15 grep -q "Attached to KISS TCP client" direwolf.log || fail "zarvo-decode did not connect"

cat pass.raw >&3
wait_for 30 has_lines decode.out 3 || fail "not every packet was printed"
end=$(date -u +%s)

kill -TERM "$decode_pid"
status=0
wait "$decode_pid" || status=$?
[ "$status" -eq 0 ] || fail "zarvo-decode ended with status $status after SIGTERM"

# Every packet with its values and a stamp of this run's UTC time.
[ "$(wc -l <decode.out)" -eq 3 ] || fail "more lines than packets"
number=0
while IFS=$'\t' read -r frame stamp obc_time status_power_mcu rest; do
  number=$((number + 1))
  [ "$frame" -eq "$number" ] || fail "line $number is numbered $frame"
  stamp_seconds=$(date -u -d "$stamp" +%s) || fail "no stamp on line $number: '$stamp'"
  [ "$stamp_seconds" -ge "$start" ] && [ "$stamp_seconds" -le "$end" ] ||
    fail "stamp $stamp is not within this run"
  [ "$obc_time" = "2026/12/13 03:04:05" ] || fail "on-board time '$obc_time' on line $number"
  want=$(( (number * 10) )).00
  [ "$status_power_mcu" = "$want" ] || fail "line $number: Status Power MCU $status_power_mcu"
done <decode.out

# The log holds what was printed: read back, it gives the same lines.
"$decode" --dump pass.kss >readback.out 2>/dev/null || fail "the recorded log does not read"
cmp -s decode.out readback.out || fail "the recorded log reads back differently"
grep -q "connected to 127.0.0.1:$port" decode.err || fail "no note of the connection"
echo "PASS: 3 packets through Direwolf on port $port"
