#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   scripts/test.sh            the normal build (build/default)
#   scripts/test.sh sanitize   the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/test.sh clang      the unit and scenario tests built with clang (build/clang)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
