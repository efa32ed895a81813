#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in release and runs each of
# them. Arguments go to every benchmark, e.g. --benchmark_repetitions=5.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset release >/dev/null

build=build/release
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_bench\): .*/\1/p' | grep -v '^cmake_')
if [ ${#targets[@]} -eq 0 ]; then
  echo "no benchmark targets in $build" >&2
  exit 1
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

for target in "${targets[@]}"; do
  program=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  echo "== $target"
  "$program" "$@"
done
