#!/usr/bin/env bash
# Installs every Debian 12 package Busline needs to build, run and test.
# This is the only list of them: add a package here, nowhere else.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang clang-format
  # engine and game libraries
  libbox2d-dev librecast-dev libsqlite3-dev nlohmann-json3-dev libcli11-dev libfmt-dev zlib1g-dev
  # window, input, audio, text, OpenGL, screenshots
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libgl-dev libepoxy-dev libstb-dev
  # a software OpenGL for the window tests on machines without a GPU
  libgl1-mesa-dri libegl-mesa0
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3 xvfb xauth
  # the Debian package (scripts/package.sh)
  dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
