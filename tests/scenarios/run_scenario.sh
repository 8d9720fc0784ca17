#!/usr/bin/env bash
# run_scenario.sh BUSLINE SCRIPT: runs one scenario with a data directory of its own.
set -euo pipefail
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$1" --headless --script "$2" --data-dir "$data"
