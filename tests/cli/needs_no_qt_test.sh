#!/usr/bin/env bash
# Decoding files must not load Qt or an HTTP client: each costs more start-up
# time than decoding a pass takes. Usage: needs_no_qt_test.sh ZARVO_DECODE
set -euo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$1 needs: $needed"
if grep -E '^lib(Qt|curl|ssl|crypto)' <<<"$needed"; then
  echo "FAIL: zarvo-decode loads a library that only the live program may"
  exit 1
fi
