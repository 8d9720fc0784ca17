#!/usr/bin/env bash
# two_games_one_store.sh BUSLINE: two games on one data directory. The first opens the store and then
# stands still (stopped) while the second plays level 2 to its end; then the first plays level 1 to its
# end from what it read at the start. Nothing saved may go backwards, and the first game's progress
# must all be there.
set -euo pipefail
busline="$1"
data="$(mktemp -d)"
work="$(mktemp -d)"
first=""
trap '[ -n "$first" ] && kill -9 "$first" 2>/dev/null; rm -rf "$data" "$work"' EXIT

value() { sqlite3 "$data/progress.db" "SELECT coalesce((SELECT value FROM saved_values WHERE key = '$1'), 0)"; }

# The first game idles in the menu for a while before it plays level 1, so that it can be stopped
# while it holds the store.
cat > "$work/first.txt" <<'SCRIPT'
scene MainMenu
frames 20000
prefs set CurrentLevelNo int 1
scene GamePlay
autopilot on
until autopilot "completed" 600
SCRIPT
"$busline" --headless --script "$work/first.txt" --data-dir "$data" >"$work/first.out" 2>"$work/first.err" &
first=$!
for _ in $(seq 200); do
  grep -q "Saved progress" "$work/first.err" && break
  sleep 0.02
done
kill -STOP "$first"
grep -q "Saved progress" "$work/first.err" || { echo "the first game did not open the store"; cat "$work/first.err"; exit 1; }

"$busline" --headless --autopilot --level 2 --data-dir "$data" >"$work/second.out" 2>"$work/second.err"
cash_between=$(value Cash)
level_between=$(value LevelNo)

kill -CONT "$first"
wait "$first"
first=""
cash_after=$(value Cash)
level_after=$(value LevelNo)
echo "between: Cash $cash_between LevelNo $level_between; after: Cash $cash_after LevelNo $level_after"

fail=0
[ "$cash_after" -ge "$cash_between" ] || { echo "Cash went backwards"; fail=1; }
[ "$level_after" -ge "$level_between" ] || { echo "LevelNo went backwards"; fail=1; }
# The first game's level 1 is all saved: its bonuses and the next level.
[ "$cash_after" -ge 300 ] || { echo "the first game's cash was lost"; fail=1; }
[ "$level_after" -ge 2 ] || { echo "the first game's level was lost"; fail=1; }
grep -q "in use by another Busline" "$work/second.err" || { echo "the second game did not say the store was in use"; cat "$work/second.err"; fail=1; }
exit $fail
