#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60), as many
# at a time as there are cores. Prints one line per target; exits non-zero
# when any target crashed, hung, leaked or ran out of memory.
#
# The corpus grows in build/fuzz/run/corpus/TARGET, seeded from
# fuzz/corpus/TARGET (and the example log for the KISS reader); a failing
# input is kept in build/fuzz/run/artifacts/TARGET.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")"

targets=(kiss_reader kiss_line hex_to_long conf_ini report_csv text_formats station_ini)
work=build/fuzz/run
jobs=$(nproc)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$jobs" | grep -v '^\[' || true
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

run_target() {
  local target=$1
  local seeds=("fuzz/corpus/$target")
  [ "$target" = kiss_reader ] && seeds+=(examples)
  mkdir -p "$work/corpus/$target" "$work/artifacts/$target"
  local status=0
  "build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$target/" \
    "$work/corpus/$target" "${seeds[@]}" >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}

mkdir -p "$work"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  log=$work/$target.log
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
  # The last status line reads "#RUNS  DONE  cov: N ft: N corp: N/SIZE ...".
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -1 | tr -d ':' || true)
  if [ "$(cat "$work/$target.status")" = 0 ]; then
    crashes="crashes 0"
  else
    failed=1
    artifact=$(sed -n 's/^artifact_prefix=.*; Test unit written to //p' "$log" | tail -1)
    crashes="crashes 1: $(grep -m1 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|.*_fuzzer: )' "$log" || true)"
    if [ -n "$artifact" ]; then crashes+=" (input: $artifact)"; fi
  fi
  printf '%-12s executions %-10s %-32s %s\n' "$target" "${executions:-0}" "$coverage" "$crashes"
done
exit "$failed"
