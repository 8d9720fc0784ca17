// The navigation mesh of a level-sized town: 400 m x 400 m of streets as 60 areas (a grid of 20 roads,
// pavements along a dozen of them, a few car parks and squares, some turned), built at level load.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/navigation/navmesh.h"

namespace {

using bl::NavArea;
using bl::NavBox;

std::vector<NavBox> town() {
  std::vector<NavBox> boxes;
  // 10 roads along x and 10 along z, 9 m wide, 40 m apart.
  for (int i = 0; i < 10; ++i) {
    const float at = -180.0f + 40.0f * static_cast<float>(i);
    boxes.push_back(NavBox::flat({0, 0, at}, 400, 9, 0, NavArea::Drivable));
    boxes.push_back(NavBox::flat({at, 0, 0}, 9, 400, 0, NavArea::Drivable));
  }
  // Pavements along 12 of them, both sides, overlapping the road's edge.
  for (int i = 0; i < 12; ++i) {
    const float at = -180.0f + 40.0f * static_cast<float>(i % 10);
    const bool along_x = i < 6;
    for (float side : {-6.0f, 6.0f})
      boxes.push_back(along_x ? NavBox::flat({0, 0, at + side}, 400, 4, 0, NavArea::Walkable)
                              : NavBox::flat({at + side, 0, 0}, 4, 400, 0, NavArea::Walkable));
  }
  // Car parks and squares between the roads, every other one turned.
  for (int i = 0; i < 16; ++i) {
    const float x = -160.0f + 80.0f * static_cast<float>(i % 4) + 20.0f;
    const float z = -160.0f + 80.0f * static_cast<float>(i / 4) + 20.0f;
    boxes.push_back(
        NavBox::flat({x, 0, z}, 24, 24, i % 2 ? 30.0f : 0.0f, i % 3 ? NavArea::Drivable : NavArea::Walkable));
  }
  return boxes;  // 20 + 24 + 16 = 60
}

// Arguments: cell size in decimetres, threads (0: one per core).
void BM_BuildTownMesh(benchmark::State& state) {
  const std::vector<NavBox> boxes = town();
  bl::NavBuildSettings settings;
  settings.cell_size = static_cast<float>(state.range(0)) / 10.0f;
  settings.threads = static_cast<int>(state.range(1));
  int polys = 0;
  for (auto _ : state) {
    auto mesh = bl::build_navmesh(boxes, settings);
    polys = mesh ? mesh->polygon_count() : 0;
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["areas"] = static_cast<double>(boxes.size());
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_BuildTownMesh)
    ->ArgNames({"dm", "threads"})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({5, 0})
    ->Args({4, 1})
    ->Args({4, 4})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What a level load pays: collecting the areas from the scene tree as well.
void BM_BuildTownMeshFromWorld(benchmark::State& state) {
  bl::World world;
  bl::Object& roads = world.create_object("Roads");
  int n = 0;
  for (const NavBox& b : town()) {
    bl::Object& o = world.create_object("Area" + std::to_string(n++), &roads);
    const bl::Vec3 c = (b.corners[0] + b.corners[2]) * 0.5f;
    const bl::Vec3 ex = b.corners[3] - b.corners[0], ez = b.corners[1] - b.corners[0];
    o.transform().set_position(c);
    o.transform().set_euler_angles({0, std::atan2(ex.z, ex.x) * -bl::kRadToDeg, 0});
    auto& area = o.add_component<bl::NavigationArea>();
    area.size = {ex.length(), 0, ez.length()};
    area.area = b.area;
  }
  for (auto _ : state) benchmark::DoNotOptimize(bl::build_navmesh(world));
}
BENCHMARK(BM_BuildTownMeshFromWorld)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FindPathAcrossTown(benchmark::State& state) {
  auto mesh = bl::build_navmesh(town());
  for (auto _ : state) benchmark::DoNotOptimize(mesh->find_path({-195, 0, -180}, {195, 0, 180}));
}
BENCHMARK(BM_FindPathAcrossTown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
