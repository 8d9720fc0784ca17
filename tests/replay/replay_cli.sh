#!/usr/bin/env bash
# replay_cli.sh BUSLINE: runs that were recorded replay with --check to the same end from the command line;
# files that are not whole replays of this format get a clear message and exit code 1, never a crash.
set -euo pipefail
busline="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A player's run, by buttons, keys and time.
"$busline" --headless --script "$here/scenarios/player_run.txt" --data-dir "$work/player" 2>/dev/null
runs=("$work"/player/replays/*.blreplay)
[ "${#runs[@]}" -eq 1 ] || fail "expected one replay of the player's run, found ${#runs[@]}"
out="$("$busline" --replay "${runs[0]}" --check 2>"$work/err")" || fail "the player's run did not replay: $(cat "$work/err")"
[ "$out" = "level 1 bus 1: Level Failed ! you fall in water, 159 s left, cash 0 -> 0" ] || fail "player's run: $out"

# The autopilot's run prints the autopilot's own line when replayed.
line="$("$busline" --headless --autopilot --level 2 --bus 3 --data-dir "$work/pilot" 2>/dev/null)"
runs=("$work"/pilot/replays/*level02-bus3.blreplay)
out="$("$busline" --replay "${runs[0]}" --check 2>"$work/err")" || fail "the autopilot's run did not replay: $(cat "$work/err")"
[ "$out" = "$line" ] || fail "autopilot: '$out' is not '$line'"
# Without --check it plays just the same.
[ "$("$busline" --replay "${runs[0]}" --headless 2>/dev/null)" = "$line" ] || fail "--replay without --check"

# Bad files: the message says what is wrong, the exit code is 1.
good="${runs[0]}"
size=$(stat -c %s "$good")
head -c $((size / 2)) "$good" >"$work/cut.blreplay"
cp "$good" "$work/garbled.blreplay"
printf '\x5a\x5a\x5a\x5a' | dd of="$work/garbled.blreplay" bs=1 seek=$((size - 40)) conv=notrunc 2>/dev/null
cp "$good" "$work/future.blreplay"
printf '\x07' | dd of="$work/future.blreplay" bs=1 seek=8 conv=notrunc 2>/dev/null
echo "level 1, trust me" >"$work/text.blreplay"
check_refused() {
  local file="$1" says="$2" code=0
  "$busline" --replay "$file" --check >/dev/null 2>"$work/err" || code=$?
  [ "$code" -eq 1 ] || fail "$file: exit code $code, expected 1 ($(cat "$work/err"))"
  grep -q -- "$says" "$work/err" || fail "$file: '$(cat "$work/err")' does not say '$says'"
}
check_refused "$work/cut.blreplay" "the replay is cut short"
check_refused "$work/garbled.blreplay" "the replay is damaged"
check_refused "$work/future.blreplay" "the replay is in format 7, and this Busline reads formats 1 to 2 only"
check_refused "$work/text.blreplay" "this is not a Busline replay"
check_refused "$work/none.blreplay" "cannot be read"

code=0
"$busline" --check 2>/dev/null || code=$?
[ "$code" -eq 2 ] || fail "--check alone: exit code $code, expected 2"
echo "replays from the command line: ok"
