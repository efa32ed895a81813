#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then each
# fuzz target for a few seconds, and the suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer: all of it but the window's tests, whose
# widgets would take longer to build than the rest together.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh dev
ctest --preset dev --parallel "$(nproc)"
./fuzz.sh 5
scripts/build.sh asan
ctest --preset asan --parallel "$(nproc)"
