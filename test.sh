#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then each
# fuzz target for a few seconds, and the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh dev
ctest --preset dev --parallel "$(nproc)"
./fuzz.sh 5
scripts/build.sh asan
ctest --preset asan --parallel "$(nproc)"
