#!/usr/bin/env bash
# Configures and builds one preset (default: dev).
set -euo pipefail
preset=${1:-dev}
cd "$(dirname "$0")/.."
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
