#!/usr/bin/env bash
# Installs what the build, the tests, the demo and the benchmarks need, with apt-get. Does nothing
# when all is there. With --packaging also what scripts/package.sh needs to make and check the
# Debian packages.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev libusb-1.0-0-dev libserialport-dev
  libgtest-dev googletest
  lrzsz socat ser2net xvfb
  umockdev libumockdev-dev
  time
)
# systemd only brings systemd-analyze for checking the service unit; where a container refuses
# to install it, the check leaves that one out.
optional=()
if [ "${1:-}" = --packaging ]; then
  packages+=(dpkg-dev file scdoc librsvg2-bin desktop-file-utils appstream lintian)
  optional+=(systemd)
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
missing_optional=()
for p in "${optional[@]}"; do
  installed "$p" || missing_optional+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

apt=(apt-get)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: run as root to install: ${missing[*]}" >&2; exit 1; }
  apt=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
    "${apt[@]}" update
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
  fi
fi
for p in "${missing_optional[@]}"; do
  "${apt[@]}" install -y --no-install-recommends "$p" || echo "setup: $p could not be installed; going on without it" >&2
done
