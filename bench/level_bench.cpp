// One frame of the level scene, physics step included, with the bus driving: held controls, or the
// autopilot playing a level through (started again whenever it ends, outside the timing).

#include <benchmark/benchmark.h>

#include "app/register_types.h"
#include "autopilot/autopilot.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/store/store.h"
#include "progress/progress.h"

namespace {

void BM_LevelFrame(benchmark::State& state) {
  bl::log::set_echo(false);
  busline::register_all_types();
  bl::Store store = bl::Store::open_in_memory();
  progress::attach(store);
  progress::choose_bus(static_cast<int>(state.range(0)));
  bl::World world;
  busline::install_systems(world);
  std::string error = bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes());
  if (!error.empty() || !world.load_scene_now(*world.scenes().index_of("GamePlay"))) {
    state.SkipWithError("the level scene did not load");
    return;
  }
  world.step_frames(2);
  world.input().set_drive({0.6f, 0.2f, 0});
  for (auto _ : state) world.step();
  progress::detach();
}
BENCHMARK(BM_LevelFrame)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_AutopilotLevelFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  bl::log::set_echo(false);
  busline::register_all_types();
  bl::Store store = bl::Store::open_in_memory();
  progress::attach(store);
  bl::World world;
  busline::install_systems(world);
  if (!bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes()).empty()) {
    state.SkipWithError("no build order");
    return;
  }
  autopilot::Autopilot pilot(world);
  auto play = [&] {
    progress::choose_level(level);
    progress::choose_bus(1);
    pilot.set_enabled(true);
    const int loads = world.scenes_loaded();
    world.load_scene("GamePlay");
    while (world.scenes_loaded() == loads) world.step();
    pilot.begin_level();
  };
  play();
  const double game_start = world.clock().time();
  double game_before_restarts = 0;
  for (auto _ : state) {
    world.step();
    if (const autopilot::Outcome o = pilot.outcome();
        o == autopilot::Outcome::Completed || o == autopilot::Outcome::Failed) {
      state.PauseTiming();
      game_before_restarts += world.clock().time();
      play();
      game_before_restarts -= world.clock().time();
      state.ResumeTiming();
    }
  }
  // Game time played per frame, to tell a running level from a paused one.
  state.counters["game_ms"] = benchmark::Counter((game_before_restarts + world.clock().time() - game_start) *
                                                 1000 / static_cast<double>(state.iterations()));
  pilot.set_enabled(false);
  progress::detach();
}
BENCHMARK(BM_AutopilotLevelFrame)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
