#!/usr/bin/env bash
# Builds the benchmarks, runs them pinned to two cores and prints the performance goals: each figure with
# the baseline measured in the same run, the ratio, and whether the goal is met. docs/bench.md.
#   scripts/bench.sh             build/default (the default preset), medians of 5
#   BUILD=build/x REPS=3 CPUS=2,3 scripts/bench.sh
#   NOBUILD=1 scripts/bench.sh   runs what is built
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/default}"
reps="${REPS:-5}"
cpus="${CPUS:-0,1}"
out="${OUT:-$build/bench-results}"

if [[ -z "${NOBUILD:-}" ]]; then
  [[ "$build" == build/default ]] && cmake --preset default >/dev/null
  cmake --build "$build" --target bench_level bench_autopilot bench_render bench_startup bench_menu_load bench_crowd >/dev/null
fi
mkdir -p "$out"

run() {  # run NAME FILTER [REPS]: one pinned run of a benchmark binary, its JSON in $out/NAME.json
  local name=$1 filter=$2 n=${3:-$reps}
  taskset -c "$cpus" "$build/bench/$name" --benchmark_filter="$filter" --benchmark_repetitions="$n" \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/$name.json" 2>"$out/$name.err"
}

run bench_level 'BM_AutopilotLevelFrame/(1|10)$'
run bench_autopilot 'BM_AutopilotAllLevels'
run bench_menu_load 'BM_LoadGamePlay'
run bench_crowd 'BM_CrowdScaling'
# The software renderer, two threads, in a virtual screen when one can be had.
render_ok=1
if command -v xvfb-run >/dev/null; then
  LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" taskset -c "$cpus" "$build/bench/bench_render" \
    --benchmark_filter='BM_RenderLevelFrame/(0|1|3)/' --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/bench_render.json" 2>"$out/bench_render.err" || render_ok=0
else
  LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen run bench_render 'BM_RenderLevelFrame/(0|1|3)/' || render_ok=0
fi
# Start-up: the game and a bare SDL + GL window, each a new process, in one virtual screen.
startup_ok=0
if command -v xvfb-run >/dev/null; then
  startup_ok=1
  LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" taskset -c "$cpus" "$build/bench/bench_startup" \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true --benchmark_format=json \
    >"$out/bench_startup.json" 2>"$out/bench_startup.err" || startup_ok=0
fi

python3 - "$out" "$render_ok" "$startup_ok" <<'EOF'
import json, sys, os
out, render_ok, startup_ok = sys.argv[1], sys.argv[2] == "1", sys.argv[3] == "1"

def median(name, bench):
    path = os.path.join(out, name + ".json")
    try:
        data = json.load(open(path))
    except Exception:
        return None
    for b in data.get("benchmarks", []):
        run = b.get("run_name", "")
        if (run == bench or run.startswith(bench + "/")) and b.get("aggregate_name") == "median":
            return b
    for b in data.get("benchmarks", []):  # a single repetition has no aggregates
        if b.get("name") == bench or b.get("name", "").startswith(bench + "/"):
            return b
    return None

rows, met, total = [], 0, 0
def goal(what, figure, baseline, ratio, ok, goal_text):
    global met, total
    total += 1
    met += 1 if ok else 0
    rows.append((what, goal_text, figure, baseline, ratio, "met" if ok else "missed"))

for level in (1, 10):
    b = median("bench_level", f"BM_AutopilotLevelFrame/{level}")
    if b:
        goal(f"level {level} frame, autopilot driving", f"{b['frame_us']:.1f} us",
             f"bare Box2D step {b['bare_step_us']:.1f} us", f"{b['ratio']:.2f}x", b["ratio"] <= 1.5, "<= 1.5x bare step")
    else:
        goal(f"level {level} frame, autopilot driving", "-", "-", "-", False, "<= 1.5x bare step")

b = median("bench_autopilot", "BM_AutopilotAllLevels")
if b:
    rate, mib = b["game_s_per_wall_s"], b["peak_MiB"]
    goal("all ten levels, autopilot: speed", f"{rate:.0f}x real time", "real time", f"{rate:.0f}x", rate >= 1000, ">= 1000x real time")
    goal("all ten levels, autopilot: memory", f"{mib:.1f} MiB", "-", "-", mib < 50, "< 50 MiB")
else:
    goal("all ten levels, autopilot: speed", "-", "-", "-", False, ">= 1000x real time")
    goal("all ten levels, autopilot: memory", "-", "-", "-", False, "< 50 MiB")

for quality, limit, label in ((1, 8.3, '"Low" (engine level 1)'), (3, 16.7, "level 3")):
    b = median("bench_render", f"BM_RenderLevelFrame/{quality}") if render_ok else None
    if b:
        goal(f"level 10 frame, software renderer, {label}", f"{b['frame_ms']:.1f} ms",
             f"clear + swap {b['baseline_ms']:.2f} ms", f"{b['ratio']:.0f}x", b["frame_ms"] < limit, f"< {limit} ms")
    else:
        goal(f"level 10 frame, software renderer, {label}", "-", "-", "-", False, f"< {limit} ms")
b = median("bench_render", "BM_RenderLevelFrame/0") if render_ok else None
if b:
    rows.append(("(level 0, for reference)", "-", f"{b['frame_ms']:.1f} ms", f"clear + swap {b['baseline_ms']:.2f} ms", f"{b['ratio']:.0f}x", "-"))

b = median("bench_startup", "BM_StartToMenuFrame") if startup_ok else None
if b:
    goal("process start to the main menu's first frame", f"{b['menu_ms']:.0f} ms, {b['menu_MiB']:.0f} MiB",
         f"bare SDL + GL window {b['bare_ms']:.0f} ms, {b['bare_MiB']:.0f} MiB", f"{b['ratio']:.2f}x", b["ratio"] <= 2,
         "<= 2x bare window")
else:
    goal("process start to the main menu's first frame", "not measured (needs xvfb-run)", "-", "-", False,
         "<= 2x bare window")

for level in (1, 10):
    b = median("bench_menu_load", f"BM_LoadGamePlay/{level}")
    if b:
        only = b["levels_built"] == 1 and b["buses_built"] == 1
        goal(f'loading "GamePlay", level {level}', f"{b['load_ms']:.1f} ms, {b['levels_built']:.0f} levels {b['buses_built']:.0f} buses",
             f"parsing its files {b['parse_ms']:.1f} ms", f"{b['ratio']:.1f}x", only, "only the chosen level and bus")
    else:
        goal(f'loading "GamePlay", level {level}', "-", "-", "-", False, "only the chosen level and bus")

b = median("bench_crowd", "BM_CrowdScaling")
if b:
    goal("walkers and cars, 300/50 -> 1200/200", f"{b['small_us']:.0f} -> {b['big_us']:.0f} us",
         "4x the small frame", f"{b['per_mover_ratio']:.2f}x per mover", b["per_mover_ratio"] <= 1.2, "linear (<= 1.2x per mover)")
else:
    goal("walkers and cars, 300/50 -> 1200/200", "-", "-", "-", False, "linear (<= 1.2x per mover)")

head = ("what", "goal", "figure", "baseline (same run)", "ratio", "")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(6)]
for r in [head] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
print(f"{met} of {total} goals met")
EOF
