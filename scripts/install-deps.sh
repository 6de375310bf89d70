#!/usr/bin/env bash
# Installs the system packages the project builds and tests with.
# Quick when everything is already there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache libgtest-dev libbenchmark-dev
  libsdl1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev
  zlib1g-dev libogg-dev libtheora-dev libvorbis-dev libgl-dev libglu1-mesa-dev
  libgl1-mesa-dri xvfb xauth fonts-dejavu-core libzip-dev
  libexpat1-dev libpng-dev
  libxtst-dev xdotool x11-apps x11-utils imagemagick
  clang-14 libclang-rt-14-dev lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
