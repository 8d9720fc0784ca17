// One frame of the level scene, physics step included, with the bus driving: held controls, or the
// autopilot playing a level through (started again whenever it ends, outside the timing).
//
// The autopilot's frame is measured against a bare Box2D step of the same level: the level's own Box2D
// world is copied (bodies, their types, poses, velocities, damping and mass, fixtures with their shapes,
// sensor flags and filters) into a plain b2World with no listener, and that is stepped as the game steps
// it. `bare_step_us` is one such step, `ratio` the game's frame over it.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>
#include <variant>
#include <vector>

#include "app/register_types.h"
#include "autopilot/autopilot.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/physics_scene.h"
#include "platform/store/store.h"
#include "progress/progress.h"

namespace {

using Clock = std::chrono::steady_clock;

// A copy of a Box2D world's bodies and fixtures, to build plain worlds from.
struct Box2dDump {
  struct Fixture {
    std::variant<b2CircleShape, b2PolygonShape> shape;
    float density, friction, restitution;
    bool sensor;
    b2Filter filter;
  };
  struct Body {
    b2BodyDef def;
    b2MassData mass;
    std::vector<Fixture> fixtures;
  };
  std::vector<Body> bodies;
  std::size_t fixture_count = 0;

  static Box2dDump of(const b2World& world) {
    Box2dDump dump;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
      Body body;
      body.def.type = b->GetType();
      body.def.position = b->GetPosition();
      body.def.angle = b->GetAngle();
      body.def.linearVelocity = b->GetLinearVelocity();
      body.def.angularVelocity = b->GetAngularVelocity();
      body.def.linearDamping = b->GetLinearDamping();
      body.def.angularDamping = b->GetAngularDamping();
      body.def.allowSleep = b->IsSleepingAllowed();
      body.def.bullet = b->IsBullet();
      body.def.fixedRotation = b->IsFixedRotation();
      b->GetMassData(&body.mass);
      for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        Fixture fixture{b2CircleShape{},     f->GetDensity(), f->GetFriction(),
                        f->GetRestitution(), f->IsSensor(),   f->GetFilterData()};
        if (f->GetType() == b2Shape::e_circle)
          fixture.shape = *static_cast<const b2CircleShape*>(f->GetShape());
        else
          fixture.shape = *static_cast<const b2PolygonShape*>(f->GetShape());
        body.fixtures.push_back(fixture);
        ++dump.fixture_count;
      }
      dump.bodies.push_back(std::move(body));
    }
    return dump;
  }

  std::unique_ptr<b2World> build() const {
    auto world = std::make_unique<b2World>(b2Vec2(0, 0));
    world->SetAllowSleeping(false);
    for (const Body& body : bodies) {
      b2Body* b = world->CreateBody(&body.def);
      for (const Fixture& f : body.fixtures) {
        b2FixtureDef def;
        def.shape = std::visit([](const auto& shape) -> const b2Shape* { return &shape; }, f.shape);
        def.density = f.density;
        def.friction = f.friction;
        def.restitution = f.restitution;
        def.isSensor = f.sensor;
        def.filter = f.filter;
        b->CreateFixture(&def);
      }
      if (body.def.type == b2_dynamicBody) b->SetMassData(&body.mass);
    }
    return world;
  }
};

// Microseconds of one plain step of the dumped world, as the game steps it (0.02 s, 8 and 3 iterations).
// The world is built again every 60 steps, untimed, so the kinematic bodies stay near where they were.
double bare_step_us(const Box2dDump& dump, float dt) {
  constexpr int kWorlds = 50, kSteps = 60, kWarm = 2;
  double total_us = 0;
  for (int w = 0; w < kWorlds; ++w) {
    std::unique_ptr<b2World> world = dump.build();
    for (int i = 0; i < kWarm; ++i) world->Step(dt, 8, 3);  // the contacts made, as in a running game
    const auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) world->Step(dt, 8, 3);
    total_us += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }
  return total_us / (kWorlds * kSteps);
}

void BM_LevelFrame(benchmark::State& state) {
  bl::log::set_echo(false);
  busline::register_all_types();
  bl::Store store = bl::Store::open_in_memory();
  progress::attach(store);
  progress::choose_bus(static_cast<int>(state.range(0)));
  bl::World world;
  busline::install_systems(world);
  if (!bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes()).ok() ||
      !world.load_scene_now(*world.scenes().index_of("GamePlay"))) {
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
  if (!bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes()).ok()) {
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
  double frames_us = 0;
  std::int64_t frames = 0;
  Box2dDump dump;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    world.step();
    frames_us += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    // The level as it is being played, a few seconds in.
    if (++frames == 300 && pilot.outcome() != autopilot::Outcome::Completed) {
      if (auto* scene = bl::physics_detail::Scene::of(world)) dump = Box2dDump::of(scene->box2d());
    }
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
  if (dump.bodies.empty())
    if (auto* scene = bl::physics_detail::Scene::of(world)) dump = Box2dDump::of(scene->box2d());
  const double frame_us = frames_us / static_cast<double>(frames);
  const double bare_us = bare_step_us(dump, world.clock().fixed_delta_time());
  state.counters["frame_us"] = frame_us;
  state.counters["bare_step_us"] = bare_us;
  state.counters["ratio"] = frame_us / bare_us;
  state.counters["bodies"] = static_cast<double>(dump.bodies.size());
  state.counters["fixtures"] = static_cast<double>(dump.fixture_count);
  pilot.set_enabled(false);
  progress::detach();
}
BENCHMARK(BM_AutopilotLevelFrame)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
