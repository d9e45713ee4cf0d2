#!/usr/bin/env bash
# Installs every package the project needs (Debian 12). Safe to run again.
set -euo pipefail
PACKAGES=(
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2 firebird3.0-server
  qt6-base-dev qt6-5compat-dev libxlsxwriter-dev libfreexl-dev libquazip1-qt6-dev
  libcurl4-openssl-dev libgtest-dev libbenchmark-dev cmake ninja-build ccache pkg-config g++
  fonts-nanum qt6-translations-l10n xvfb xauth imagemagick poppler-utils
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y "${missing[@]}"
fi
