// One frame of 300 path tweens: Catmull-Rom paths of 8 points, facing along the way, looping back and
// forth so none ends during the run.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace {

void BM_FrameOf300PathTweens(benchmark::State& state) {
  bl::World world;
  const int tweens = static_cast<int>(state.range(0));
  for (int i = 0; i < tweens; ++i) {
    bl::Object& bus = world.create_object("Bus" + std::to_string(i));
    bl::PathTweenSettings s;
    for (int k = 0; k < 8; ++k)
      s.points.push_back({static_cast<float>(k * 10), 0, static_cast<float>((k % 2) * 10 + i)});
    s.type = bl::PathType::CatmullRom;
    s.mode = bl::PathMode::TopDown2D;
    s.speed_or_duration = 8.0f;
    s.speed_based = true;
    s.loops = bl::LoopKind::Yoyo;
    s.on_waypoint = [](int) {};
    bl::path_tween(world, bus, std::move(s));
  }
  world.step();  // paths laid out
  for (auto _ : state) world.step();
  state.SetItemsProcessed(state.iterations() * tweens);
}
BENCHMARK(BM_FrameOf300PathTweens)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
