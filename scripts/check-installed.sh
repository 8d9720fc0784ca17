#!/usr/bin/env bash
# check-installed.sh BUSLINE PREFIX: the installed game reads its own data under PREFIX, and plays.
set -euo pipefail
busline="$1"
prefix="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

for f in share/busline/assets/build.json share/applications/busline.desktop \
         share/icons/hicolor/scalable/apps/busline.svg bin/busline-citygen; do
  [ -e "$prefix/$f" ] || { echo "not installed: $prefix/$f" >&2; exit 1; }
done
# Its assets are the installed ones, not the source tree it was built from.
"$busline" --help | grep -qF "$prefix/share/busline/assets" ||
  { echo "$busline does not default to $prefix/share/busline/assets" >&2; "$busline" --help >&2; exit 1; }
# From the splash scene to the menu, headless, then the autopilot through level 1.
(cd / && "$busline" --headless --seconds 5 --data-dir "$data") 2>"$data/log" ||
  { cat "$data/log" >&2; exit 1; }
grep -q "^\[error\]" "$data/log" && { echo "the installed game logged errors:" >&2; cat "$data/log" >&2; exit 1; }
(cd / && "$busline" --headless --autopilot --level 1 --data-dir "$data") | tee "$data/result"
grep -q "level 1 bus 1: completed" "$data/result"
"$prefix/bin/busline-citygen" --check --assets "$prefix/share/busline/assets" >/dev/null
echo "== installed game under $prefix: it plays"
