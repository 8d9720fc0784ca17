// One frame of a level with walkers on looping paths and traffic cars, physics included: 300 and 50, and
// how a frame grows to 1200 and 200. `per_mover_ratio` is the big frame's time per walker or car over the
// small one's: 1 when a frame is linear in walkers + cars.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "traffic/city_traffic_controller.h"
#include "traffic/spline_move.h"

using namespace busline;

namespace {

bl::PathContainer& loop_path(bl::World& world, const std::string& name, bl::Vec3 at, float size) {
  bl::Object& path = world.create_object(name);
  path.transform().set_position(at);
  auto& container = path.add_component<bl::PathContainer>();
  const bl::Vec3 corners[] = {{0, 0, 0}, {0, 0, size}, {size, 0, size}, {size, 0, 0}};
  for (int i = 0; i < 4; ++i)
    path.create_child("P" + std::to_string(i)).transform().set_local_position(corners[i]);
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

// A world of `walkers` walkers and `cars` cars, two frames in.
std::unique_ptr<bl::World> crowd(int walkers, int cars) {
  auto world = std::make_unique<bl::World>();
  busline::install_systems(*world);
  for (int i = 0; i < walkers; ++i) {
    auto& path = loop_path(*world, "Walk" + std::to_string(i),
                           {static_cast<float>(i % 20) * 15, 0, static_cast<float>(i / 20) * 15}, 8);
    add_mover(*world, path, "Walker" + std::to_string(i), 1.4f, false);
  }
  for (int i = 0; i < cars; ++i) {
    auto& path =
        loop_path(*world, "Street" + std::to_string(i),
                  {static_cast<float>(i % 10) * 40 - 200, 0, static_cast<float>(i / 10) * 40 - 200}, 30);
    add_mover(*world, path, "Car" + std::to_string(i), 8, true);
  }
  world->step_frames(2);
  return world;
}

void BM_CrowdFrame(benchmark::State& state) {
  bl::log::set_echo(false);
  busline::register_all_types();
  auto world = crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) world->step();
}
BENCHMARK(BM_CrowdFrame)->Args({300, 50})->Args({1200, 200})->Unit(benchmark::kMicrosecond);

// Both sizes in turn, frame for frame, so the ratio is taken over the same stretch of the run.
void BM_CrowdScaling(benchmark::State& state) {
  bl::log::set_echo(false);
  busline::register_all_types();
  auto small = crowd(300, 50);
  auto big = crowd(1200, 200);
  double small_us = 0, big_us = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    small->step();
    auto t1 = std::chrono::steady_clock::now();
    big->step();
    auto t2 = std::chrono::steady_clock::now();
    small_us += std::chrono::duration<double, std::micro>(t1 - t0).count();
    big_us += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["small_us"] = small_us / n;
  state.counters["big_us"] = big_us / n;
  state.counters["per_mover_ratio"] = (big_us / 1400) / (small_us / 350);
}
BENCHMARK(BM_CrowdScaling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
