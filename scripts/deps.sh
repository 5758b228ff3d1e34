#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# only when one of them is missing. Sourced by run.sh and test.sh.
set -euo pipefail

QUORLIN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev zlib1g-dev
  googletest libgtest-dev libbenchmark-dev
  srecord xvfb xauth fonts-wqy-microhei python3
  clang clang-14 libclang-rt-14-dev
  libcli11-dev gcc-arm-none-eabi binutils-arm-none-eabi help2man lintian
  xdotool
  libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools
  postgresql
  libqt6opengl6-dev
  qt6-translations-l10n
)

quorlin_missing_packages() {
  local missing=()
  for p in "${QUORLIN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

quorlin_install_deps() {
  local missing
  missing=$(quorlin_missing_packages)
  [ -z "$missing" ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: $missing"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
}
