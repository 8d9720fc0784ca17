// One frame of a level with 300 walkers on looping paths and 50 traffic cars, physics included.

#include <benchmark/benchmark.h>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "traffic/city_traffic_controller.h"
#include "traffic/spline_move.h"

namespace {

bl::PathContainer& loop_path(bl::World& world, const std::string& name, bl::Vec3 at, float size) {
  bl::Object& path = world.create_object(name);
  path.transform().set_position(at);
  auto& container = path.add_component<bl::PathContainer>();
  const bl::Vec3 corners[] = {{0, 0, 0}, {0, 0, size}, {size, 0, size}, {size, 0, 0}};
  for (int i = 0; i < 4; ++i) path.create_child("P" + std::to_string(i)).transform().set_local_position(corners[i]);
  return container;
}

void add_mover(bl::World& world, bl::PathContainer& path, const std::string& name, float speed, bool car) {
  bl::Object& o = world.create_object(name);
  o.set_tag(car ? "Traffic" : "Civilian");
  o.add_component<bl::RigidBody>().isKinematic = true;
  if (car) {
    o.add_component<bl::BoxCollider>().size = {1.8f, 1.5f, 4.2f};
    o.add_component<CityTrafficController>();
  } else {
    o.add_component<bl::CircleCollider>().radius = 0.4f;
  }
  auto& walker = o.add_component<splineMove>();
  walker.pathContainer = path.handle_as<bl::PathContainer>();
  walker.loopType = LoopType::loop;
  walker.speed = speed;
  walker.pathType = bl::PathType::Linear;
  walker.pathMode = bl::PathMode::TopDown2D;
  walker.onStart = true;
}

void BM_CrowdFrame(benchmark::State& state) {
  bl::log::set_echo(false);
  busline::register_all_types();
  bl::World world;
  busline::install_systems(world);
  for (int i = 0; i < 300; ++i) {
    auto& path = loop_path(world, "Walk" + std::to_string(i), {static_cast<float>(i % 20) * 15, 0, static_cast<float>(i / 20) * 15}, 8);
    add_mover(world, path, "Walker" + std::to_string(i), 1.4f, false);
  }
  for (int i = 0; i < 50; ++i) {
    auto& path = loop_path(world, "Street" + std::to_string(i), {static_cast<float>(i % 10) * 40 - 200, 0, static_cast<float>(i / 10) * 40 - 200}, 30);
    add_mover(world, path, "Car" + std::to_string(i), 8, true);
  }
  world.step_frames(2);
  for (auto _ : state) world.step();
}
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
