#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need. Quiet and quick when
# everything is present: apt-get runs only for what is missing.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    clang libclang-rt-14-dev llvm
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    libopenal-dev liblua5.1-0-dev libbullet-dev
    libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev fonts-dejavu-core
    libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev
    xvfb xauth libx11-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
    SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
