#!/usr/bin/env bash
# Builds every fuzzer with clang and runs each for FUZZ_SECONDS (default 30), seeded from tests/fixtures
# (build/fuzz/fuzz/fuzzers.txt: one "name seed-folder..." line per fuzzer).
#   scripts/fuzz.sh                 all fuzzers
#   FUZZ_SECONDS=600 scripts/fuzz.sh
# Seeds are copied to a temporary folder, so the fuzzers never write into the repository; findings
# (crash-*, timeout-*) land in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"

if ! clang --version >/dev/null 2>&1; then
  echo "clang is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUSLINE_FUZZ=ON -DBUSLINE_BUILD_TESTS=OFF -DBUSLINE_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target fuzzers

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p build/fuzz/findings

while read -r name seeds; do
  [ -n "$name" ] || continue
  corpus="$work/$name"
  mkdir -p "$corpus"
  # One or more seed folders, under tests/fixtures.
  for folder in ${seeds:-}; do
    if [ -d "tests/fixtures/$folder" ]; then
      find "tests/fixtures/$folder" -type f -exec cp {} "$corpus/" \;
    fi
  done
  echo "== $name: ${seconds}s, $(find "$corpus" -type f | wc -l) seeds"
  build/fuzz/fuzz/"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/findings/"$name"- -print_final_stats=1 "$corpus"
done < build/fuzz/fuzz/fuzzers.txt
