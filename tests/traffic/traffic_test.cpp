/*
 * Runs cars in a simulated world and checks where they drive and where they stop. Each scenario
 * builds a detached level tree, hands it to a world whose systems are already installed, then
 * steps frames and reads results through references taken while building. Types are registered and
 * systems installed before any object is created.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navmesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "traffic/city_traffic_controller.h"
#include "traffic/off_road_traffic_controller.h"
#include "traffic/spline_move.h"

using namespace busline;

namespace {

using ::testing::ElementsAre;

TEST(OffRoadTraffic, DrivesRoundTheFirstFourMarkersFromItsOwnStart) {
  bl::log::set_echo(false);
  busline::register_all_types();
  bl::World world;
  busline::install_systems(world);

  auto level = std::make_unique<bl::Object>("Level");
  level->add_component<bl::NavigationMesh>();
  auto& area = level->create_child("Field").add_component<bl::NavigationArea>();
  area.size = {120, 0, 120};
  area.area = bl::NavArea::Drivable;
  // Six markers: the car only ever uses the first four.
  const bl::Vec3 spots[] = {{-30, 0, -30}, {30, 0, -30}, {30, 0, 30}, {-30, 0, 30}, {0, 0, 50}, {50, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    bl::Object& m = level->create_child("Marker" + std::to_string(i));
    m.set_tag("OffRoadPos");
    m.transform().set_local_position(spots[i]);
  }
  bl::Object& car = level->create_child("Car");
  // This is exactly the position of marker 2, and targetNo is 2 as well, so the car begins on its
  // own target and the first leg it really drives is to marker 3.
  car.transform().set_local_position({30, 0, 30});
  car.add_component<bl::RigidBody>().isKinematic = true;
  auto& agent = car.add_component<bl::NavMeshAgent>();
  agent.speed = 20;
  agent.acceleration = 0;
  agent.stoppingDistance = 1;
  car.add_component<OffRoadTrafficController>().targetNo = 2;
  // Ownership of the tree passes to the world here, so level must not be used afterwards, while
  // car and agent still refer to objects inside it.
  world.adopt(std::move(level));

  std::vector<int> visited;
  auto& traffic = *car.get_component<OffRoadTrafficController>();
  // Ends once five targets are recorded; the cap of 3600 frames turns a stuck car into a failed
  // comparison instead of an endless loop.
  for (int frame = 0; frame < 60 * 60 && visited.size() < 5; ++frame) {
    // Sampling before the step catches the starting target, and repeats are dropped, so the list
    // holds only changes of target. The fifth entry, 2 again, proves that the round closes after
    // marker 1.
    if (visited.empty() || visited.back() != traffic.targetNo) visited.push_back(traffic.targetNo);
    world.step();
    // The four used markers all lie at least 36 units from markers 4 and 5, so a radius of 5
    // cannot reject a proper destination.
    for (int unused : {4, 5}) EXPECT_GT(bl::distance(agent.destination(), spots[unused]), 5.0f);
  }
  EXPECT_THAT(visited, ElementsAre(2, 3, 0, 1, 2));
}

// A car comes up behind the bus standing in its lane. It must stand short of it, leaving the bus where it
// was (a car that stopped only on contact shoved the 6 t bus on by metres), and go on once the bus is away.
TEST(Traffic, ACarStandsShortOfTheBusAheadAndGoesOnWhenItHasGone) {
  enum class Kind { City, OffRoad };
  for (Kind kind : {Kind::City, Kind::OffRoad}) {
    SCOPED_TRACE(kind == Kind::City ? "city car" : "off-road car");
    bl::log::set_echo(false);
    busline::register_all_types();
    bl::World world;
    busline::install_systems(world);

    auto level = std::make_unique<bl::Object>("Level");
    bl::Object& car = level->create_child("Car");
    car.add_component<bl::RigidBody>().isKinematic = true;
    car.add_component<bl::BoxCollider>().size = {1.8f, 1.5f, 4.2f};
    bl::Object& bumper = car.create_child("Bumper");
    // Half the car's length plus half the sensor's puts the sensor flush with the nose, reaching
    // from 2.1 to 5.1 ahead of the car's centre.
    bumper.transform().set_local_position({0, 0, 2.1f + 1.5f});
    auto& sensor = bumper.add_component<bl::BoxCollider>();
    sensor.size = {1.8f, 1.5f, 3};
    sensor.isTrigger = true;
    if (kind == Kind::City) {
      bl::Object& path = level->create_child("Path");
      auto& container = path.add_component<bl::PathContainer>();
      for (int i = 0; i < 3; ++i)
        path.create_child("P" + std::to_string(i)).transform().set_position({0, 0, 40.0f * i});
      auto& walker = car.add_component<splineMove>();
      walker.pathContainer = container.handle_as<bl::PathContainer>();
      walker.pathType = bl::PathType::Linear;
      walker.pathMode = bl::PathMode::TopDown2D;
      walker.onStart = true;
      walker.speed = 8;
      car.add_component<CityTrafficController>();
    } else {
      level->add_component<bl::NavigationMesh>();
      auto& area = level->create_child("Field").add_component<bl::NavigationArea>();
      area.size = {40, 0, 200};
      area.area = bl::NavArea::Drivable;
      // All four markers lie beyond the bus, at z 80 to 83, so whichever one is the target, the
      // way there leads past z 30.
      for (int i = 0; i < 4; ++i) {
        bl::Object& m = level->create_child("Marker" + std::to_string(i));
        m.set_tag("OffRoadPos");
        m.transform().set_local_position({0, 0, 80.0f + i});
      }
      auto& agent = car.add_component<bl::NavMeshAgent>();
      agent.speed = 8;
      agent.acceleration = 0;
      car.add_component<OffRoadTrafficController>();
    }
    bl::Object& bus = level->create_child("Bus");
    bus.set_tag("Player");
    // At 9 long and centred on z 30, the bus fills z 25.5 to 34.5.
    bus.transform().set_local_position({0, 0, 30});
    bus.add_component<bl::RigidBody>().mass = 6000;
    bus.add_component<bl::BoxCollider>().size = {2.4f, 3, 9};
    world.adopt(std::move(level));

    world.step_frames(8 * 60);
    EXPECT_NEAR(bl::distance(bus.transform().position(), {0, 0, 30}), 0, 0.01f);
    const float nose = car.transform().position().z + 2.1f;
    EXPECT_GT(nose, 20.0f);  // it did drive up
    // The rear of the bus is at 25.5, so the nose must stay below 25, leaving a gap of at least
    // 0.5.
    EXPECT_LT(nose, 30 - 4.5f - 0.5f);

    bus.set_active(false);
    world.step_frames(2 * 60);
    // A nose that stopped at 23 must now be past 28, inside the space the bus had filled.
    EXPECT_GT(car.transform().position().z + 2.1f, nose + 5);
  }
}

}  // namespace
