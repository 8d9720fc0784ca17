// One frame of a scene of 2,000 objects, each with one component that has a per-frame step.

#include <benchmark/benchmark.h>

#include "platform/core/world.h"

namespace {

class Spinner : public bl::Component {
 public:
  void update() override { angle_ += 90.0f * time().delta_time(); }
  float angle_ = 0;
};

void BM_FrameOf2000Objects(benchmark::State& state) {
  bl::World world;
  const int objects = static_cast<int>(state.range(0));
  // A shallow tree, like a level: 40 groups of 50 objects.
  for (int g = 0; g < objects / 50; ++g) {
    bl::Object& group = world.create_object("Group" + std::to_string(g));
    for (int i = 0; i < 50; ++i) group.create_child("Item" + std::to_string(i)).add_component<Spinner>();
  }
  world.step();  // start steps out of the way
  for (auto _ : state) world.step();
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_FrameOf2000Objects)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
