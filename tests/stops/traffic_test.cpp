/*
 * Builds a world in code with a drivable field, six markers and one car, and steps it to see in
 * which order the car takes its targets. The level is complete before the world adopts it, so the
 * markers are there at the first step. The target is noted whenever it changes, until five are
 * seen or 3600 frames have passed.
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
#include "stops/off_road_traffic_controller.h"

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
  car.transform().set_local_position({30, 0, 30});
  car.add_component<bl::RigidBody>().isKinematic = true;
  auto& agent = car.add_component<bl::NavMeshAgent>();
  agent.speed = 20;
  agent.acceleration = 0;
  agent.stoppingDistance = 1;
  // The car stands on marker 2, its first target, so it should go on to 3 and then wrap round to
  // 0.
  car.add_component<OffRoadTrafficController>().targetNo = 2;
  world.adopt(std::move(level));

  std::vector<int> visited;
  auto& traffic = *car.get_component<OffRoadTrafficController>();
  for (int frame = 0; frame < 60 * 60 && visited.size() < 5; ++frame) {
    // Read before the step, so that the starting target 2 is the first entry.
    if (visited.empty() || visited.back() != traffic.targetNo) visited.push_back(traffic.targetNo);
    world.step();
    for (int unused : {4, 5}) EXPECT_GT(bl::distance(agent.destination(), spots[unused]), 5.0f);
  }
  EXPECT_THAT(visited, ElementsAre(2, 3, 0, 1, 2));
}

}  // namespace
