#!/usr/bin/env bash
# Installs what is missing, builds Busline and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target busline
exec build/default/src/app/busline "$@"
