#!/usr/bin/env bash
# Builds the game as a packager would (a plain Release build, the compiler's warnings left as warnings),
# installs it under a scratch prefix and plays it headless from there, then builds the Debian package.
#   scripts/package.sh           build, install-test and package: build/rel/busline_*.deb
#   scripts/package.sh install   the same, then installs the package on this machine and starts it
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUSLINE_BUILD_TESTS=OFF -DBUSLINE_BUILD_BENCH=OFF >/dev/null
cmake --build build/rel

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install build/rel --prefix "$prefix" >/dev/null
scripts/check-installed.sh "$prefix/bin/busline" "$prefix"

(cd build/rel && cpack -G DEB >/dev/null)
deb="$(ls build/rel/busline_*.deb)"
echo "== package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb --info "$deb" | sed -n 's/^ Depends:/   depends:/p'

if [ "${1:-}" = "install" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null
  scripts/check-installed.sh /usr/bin/busline /usr
fi
