#!/usr/bin/env bash
# Plays the screen tour (tests/tour/tour.txt) in the window at 4:3, 16:9 and 21:9 and leaves one folder
# of PNGs per size, to be looked at by eye.
#   scripts/tour.sh                      build/default's game, shots in build/tour-shots/WxH/
#   scripts/tour.sh OUT                  shots in OUT/WxH/
#   BUILD=build/x SIZES="1280x720" scripts/tour.sh
#   SCRIPT=tests/tour/playtest.txt SIZES=1280x720 scripts/tour.sh build/playtest-shots   (docs/playtest.md)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="${BUILD:-build/default}"
out="${1:-build/tour-shots}"
sizes="${SIZES:-1024x768 1280x720 1680x720}"
game="$root/$build/src/app/busline"
script="$root/${SCRIPT:-tests/tour/tour.txt}"

[[ -x "$game" ]] || { echo "tour.sh: no game at $game (build it first, or set BUILD)" >&2; exit 2; }
case "$out" in /*) ;; *) out="$root/$out" ;; esac

# One virtual screen for every size: Xvfb when there is one, else SDL's offscreen driver.
wrap=()
if [[ -z "${DISPLAY:-}" ]]; then
  if command -v xvfb-run >/dev/null; then
    wrap=(xvfb-run -a -s "-screen 0 1920x1080x24")
  else
    export SDL_VIDEODRIVER=offscreen
  fi
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

for size in $sizes; do
  w=${size%x*} h=${size#*x}
  dir="$out/$size"
  rm -rf "$dir"
  mkdir -p "$dir/data"
  # Shots are written relative to the working directory; the saved store is a fresh one in the folder.
  (cd "$dir" && "${wrap[@]}" "$game" --script "$script" --data-dir "$dir/data" --window-size "$w" "$h" \
    >"$dir/tour.log" 2>&1) || { echo "tour.sh: the tour failed at $size; see $dir/tour.log" >&2; tail -3 "$dir/tour.log" >&2; exit 1; }
  rm -rf "$dir/data"
  echo "$size: $(ls "$dir"/*.png | wc -l) shots in $dir"
done
