#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/register_types.h"
#include "level/bus_function.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/path_container.h"
#include "stops/drop_parking.h"
#include "stops/parking_controller.h"
#include "traffic/spline_move.h"

using namespace busline;

namespace {

class PassengerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bl::log::set_echo(false);
    busline::register_all_types();
  }
  PassengerTest() { busline::install_systems(world); }

  // A straight path of `n` points 10 m apart along x, from `from`.
  bl::PathContainer& path(bl::Object& parent, bl::Vec3 from, int n = 2) {
    bl::Object& p = parent.create_child("Path");
    auto& container = p.add_component<bl::PathContainer>();
    for (int i = 0; i < n; ++i)
      p.create_child("P" + std::to_string(i)).transform().set_position(from + bl::Vec3{10.0f * i, 0, 0});
    return container;
  }

  // Someone who walks: a kinematic body, a solid circle and, on a child, a wider reach trigger.
  bl::Object& walker(bl::Object& parent, const std::string& name, bl::Vec3 at, float reach) {
    bl::Object& w = parent.create_child(name);
    w.set_tag("Civilian");
    w.transform().set_position(at);
    w.add_component<bl::RigidBody>().isKinematic = true;
    w.add_component<bl::CircleCollider>().radius = 0.4f;
    auto& move = w.add_component<splineMove>();
    move.pathType = bl::PathType::Linear;
    move.pathMode = bl::PathMode::TopDown2D;
    move.speed = 1;
    if (reach > 0) {
      bl::Object& r = w.create_child("Reach");
      r.set_tag("Civilian");
      auto& trigger = r.add_component<bl::CircleCollider>();
      trigger.radius = reach;
      trigger.isTrigger = true;
    }
    return w;
  }

  bl::World world;
};

// The bus touches a pedestrian through its body and its reach trigger. Losing the one contact while the
// other lasts must not send them walking into the bus.
TEST_F(PassengerTest, APedestrianStandsUntilTheBusLetsGoOfAllOfItsColliders) {
  auto level = std::make_unique<bl::Object>("Level");
  bl::Object& bus = level->create_child("Bus");
  bus.set_tag("Player");
  bus.add_component<bl::RigidBody>().isKinematic = true;
  auto& box = bus.add_component<bl::BoxCollider>();
  box.size = {2.4f, 3, 9};
  box.isTrigger = true;
  bus.add_component<BusFunction>();
  bl::Object& p = walker(*level, "Pedestrian", {1.5f, 0, 0}, 1.2f);
  auto& move = *p.get_component<splineMove>();
  move.pathContainer = path(*level, {1.5f, 0, 0}).handle_as<bl::PathContainer>();
  world.adopt(std::move(level));
  move.StartMove();
  world.step_frames(3);
  ASSERT_TRUE(move.paused());

  // The body lets go (switched off here, as it is on board); the reach trigger still touches.
  p.get_component<bl::CircleCollider>()->set_enabled(false);
  world.step_frames(3);
  EXPECT_TRUE(move.paused());

  p.child(0).get_component<bl::CircleCollider>()->set_enabled(false);
  world.step_frames(3);
  EXPECT_TRUE(move.is_moving());
}

// A passenger who walks off at a drop-off is a pedestrian again: the solid body that was switched off on
// board comes back once the walk out of the bus has ended, so the bus can no longer drive through them.
TEST_F(PassengerTest, APassengerWhoGotOffHasTheirBodyBackOnceOutOfTheBus) {
  auto level = std::make_unique<bl::Object>("Level");
  level->add_component<ParkingController>();
  bl::Object& zone = level->create_child("Drop");
  DropParking& drop = zone.add_component<DropParking>();
  bl::Object& bus = level->create_child("Bus");
  bl::Object& seats = bus.create_child("Seats");
  bl::PathContainer& seat = path(seats, {5, 0, 0});
  bl::Object& p = walker(bus, "Passenger", {5, 0, 0}, 0);
  p.set_tag("passangersInBus");
  auto* body = p.get_component<bl::CircleCollider>();
  body->set_enabled(false);
  p.get_component<splineMove>()->pathContainer = seat.handle_as<bl::PathContainer>();
  world.adopt(std::move(level));
  world.step();

  drop.startMoving();
  EXPECT_EQ(p.tag(), "Civilian");
  world.step_frames(60);
  EXPECT_FALSE(body->enabled()) << "not while still walking out";
  world.step_frames(12 * 60);
  EXPECT_TRUE(body->enabled());
}

}  // namespace
