// One physics step of a busy street: 200 bodies (vehicles and walkers, a quarter kinematic), each with a
// body collider, a trigger and a wheel collider on a child (600 colliders), among 20 static stop zones.
// And one of a city like the levels': 300 still colliders (houses in blocks, a stop zone in each block's
// street) and 30 vehicles driving up and down the streets.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace {

void BM_PhysicsStep(benchmark::State& state) {
  bl::World world;
  bl::install_physics(world);
  const int bodies = static_cast<int>(state.range(0));
  for (int i = 0; i < bodies; ++i) {
    float x = static_cast<float>(i % 20) * 6.0f;
    float z = static_cast<float>(i / 20) * 6.0f;
    bl::Object& car = world.create_object("Car" + std::to_string(i));
    car.transform().set_position({x, 0, z});
    car.transform().set_euler_angles({0, static_cast<float>(i * 37 % 360), 0});
    auto& rb = car.add_component<bl::RigidBody>();
    rb.mass = 1200;
    rb.linearDamping = 0.2f;
    rb.isKinematic = i % 4 == 0;
    rb.set_velocity({static_cast<float>(i % 7) - 3.0f, 0, static_cast<float>(i % 5) - 2.0f});
    car.add_component<bl::BoxCollider>().size = {1.8f, 1.5f, 4.2f};
    bl::Object& sensor = world.create_object("Sensor", &car);
    auto& trigger = sensor.add_component<bl::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {3, 1, 7};
    bl::Object& wheel = world.create_object("FrontLeftWheel", &car);
    wheel.transform().set_local_position({-0.8f, 0, 1.4f});
    wheel.add_component<bl::CircleCollider>().radius = 0.35f;
  }
  for (int i = 0; i < 20; ++i) {
    bl::Object& stop = world.create_object("Stop" + std::to_string(i));
    stop.transform().set_position({static_cast<float>(i % 5) * 24.0f, 0, static_cast<float>(i / 5) * 15.0f});
    auto& zone = stop.add_component<bl::BoxCollider>();
    zone.isTrigger = true;
    zone.size = {8, 1, 8};
  }
  for (int i = 0; i < 5; ++i) world.step(bl::kFixedStepFlicks);  // bodies made, first contacts out of the way
  for (auto _ : state) world.step(bl::kFixedStepFlicks);
  state.SetItemsProcessed(state.iterations() * bodies);
}
BENCHMARK(BM_PhysicsStep)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepStillCity(benchmark::State& state) {
  bl::World world;
  bl::install_physics(world);
  const int blocks = static_cast<int>(state.range(0)) / 10;
  for (int b = 0; b < blocks; ++b) {
    bl::Object& block = world.create_object("Block" + std::to_string(b));
    block.transform().set_position({static_cast<float>(b % 6) * 40.0f, 0, static_cast<float>(b / 6) * 40.0f});
    for (int i = 0; i < 9; ++i) {
      bl::Object& house = world.create_object("House", &block);
      house.transform().set_local_position(
          {static_cast<float>(i % 5) * 7.0f, 0, static_cast<float>(i / 5) * 12.0f});
      house.add_component<bl::BoxCollider>().size = {6, 3, 10};
    }
    bl::Object& stop = world.create_object("Stop", &block);
    stop.transform().set_local_position({36, 0, 12});
    auto& zone = stop.add_component<bl::BoxCollider>();
    zone.isTrigger = true;
    zone.size = {4, 1, 8};
  }
  std::vector<bl::RigidBody*> vehicles;
  for (int i = 0; i < 30; ++i) {
    bl::Object& car = world.create_object("Car" + std::to_string(i));
    car.transform().set_position(
        {static_cast<float>(i % 6) * 40.0f + 36, 0, static_cast<float>(i / 6) * 40.0f});
    auto& rb = car.add_component<bl::RigidBody>();
    rb.mass = 1200;
    rb.isKinematic = i % 3 == 0;
    rb.set_velocity({0, 0, 5});
    car.add_component<bl::BoxCollider>().size = {1.8f, 1.5f, 4.2f};
    vehicles.push_back(&rb);
  }
  for (int i = 0; i < 5; ++i) world.step(bl::kFixedStepFlicks);
  int steps = 0;
  for (auto _ : state) {
    world.step(bl::kFixedStepFlicks);
    if (++steps % 200 == 0)  // turn round every 20 m
      for (bl::RigidBody* rb : vehicles) rb->set_velocity(rb->velocity() * -1.0f);
  }
}
BENCHMARK(BM_PhysicsStepStillCity)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
