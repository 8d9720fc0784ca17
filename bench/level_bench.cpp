// One frame of the level scene, physics step included, with the bus driving.

#include <benchmark/benchmark.h>

#include "app/register_types.h"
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

}  // namespace

BENCHMARK_MAIN();
