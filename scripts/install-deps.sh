#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the window need.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-serialport-dev libqcustomplot-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libinih-dev
  libsqlite3-dev
  libcurl4-openssl-dev ca-certificates
  influxdb
  xvfb xauth x11-utils fonts-dejavu-core fonts-liberation
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  direwolf sox
  xdotool
  # dbus-daemon: the window's tests start a session bus of their own for a
  # fake notification service.
  dbus
  dpkg-dev file scdoc librsvg2-bin
  # For tests only: the SGP4 verification data (SGP4-VER.TLE, tcppver.out)
  # and every locale, to show numbers for machines ignore the user's.
  python3-sgp4 locales-all
  desktop-file-utils appstream shared-mime-info man-db lintian binutils
  # systemd-analyze checks the user units (systemd itself need not run).
  systemd
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
