#!/usr/bin/env bash
# Installs what is missing, builds in release and writes the Debian package
# into dist/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh release
rm -rf build/release/package
cpack --config build/release/CPackConfig.cmake -B build/release/package
mkdir -p dist
rm -f dist/zarvo-decoder_*.deb
cp build/release/package/*.deb dist/
echo "Written: $(ls dist/zarvo-decoder_*.deb)"
# What Debian would say of it: no error and no warning may stand.
lintian --fail-on error,warning dist/zarvo-decoder_*.deb
