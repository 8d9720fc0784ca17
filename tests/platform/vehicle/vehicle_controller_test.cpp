#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/core/flicks.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/drag_surface.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_measure.h"

namespace bl {
namespace {

class VehicleControllerTest : public ::testing::Test {
 protected:
  VehicleControllerTest() {
    install_physics(world);
    bus = &make_default_bus(world);
    car = bus->get_component<VehicleController>();
    body = bus->get_component<RigidBody>();
    world.step(kFixedStepFlicks);
  }
  ~VehicleControllerTest() override { set_mobile_control_mode(kButtonsMode); }

  // Holds the input for a while, one fixed step per frame; `each` sees every step.
  template <typename Each>
  void drive(Input::Drive in, float seconds, Each&& each) {
    world.input().set_drive(in);
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 50)); ++i) {
      world.step(kFixedStepFlicks);
      each();
    }
  }
  void drive(Input::Drive in, float seconds) {
    drive(in, seconds, [] {});
  }
  // Full throttle until the speed is reached, then off it.
  void get_up_to(float kmh) {
    world.input().set_drive({1, 0, 0});
    for (int i = 0; i < 3000 && car->speed_kmh() < kmh; ++i) world.step(kFixedStepFlicks);
    ASSERT_GE(car->speed_kmh(), kmh);
  }
  // Radius of the circle driven at full lock, held near a speed.
  float circle_radius(float kmh) {
    for (int i = 0; i < 600; ++i) {
      world.input().set_drive({car->speed_kmh() < kmh ? 1.0f : 0.0f, 1, 0});
      world.step(kFixedStepFlicks);
    }
    const float w = std::fabs(body->angular_velocity() * kDegToRad);
    return w > 0 ? body->velocity().length() / w : INFINITY;
  }
  Vec3 position() const { return bus->transform().position(); }

  World world;
  Object* bus = nullptr;
  VehicleController* car = nullptr;
  RigidBody* body = nullptr;
};

TEST_F(VehicleControllerTest, FullThrottleDrivesForwardUpToButNeverBeyondTopSpeed) {
  float fastest = 0;
  drive({1, 0, 0}, 60, [&] { fastest = std::max(fastest, car->speed_kmh()); });
  EXPECT_LE(fastest, car->topSpeedKmh + 0.01f);
  EXPECT_GT(car->speed_kmh(), 0.97f * car->topSpeedKmh);
  EXPECT_GT(position().z, 500);
  EXPECT_NEAR(position().x, 0, 0.01);
  EXPECT_NEAR(body->velocity().z * 3.6f, car->speed_kmh(), 0.01);
}

TEST_F(VehicleControllerTest, ABusDrivenFromItsVeryFirstStepPullsAwayAtItsOwnWeight) {
  world.input().set_drive({1, 0, 0});
  auto fresh = std::make_unique<Object>("Fresh");
  fresh->transform().set_position({20, 0, 0});
  fresh->add_component<RigidBody>().mass = 6000;
  auto& c = fresh->add_component<VehicleController>();
  world.adopt(std::move(fresh));
  world.step(kFixedStepFlicks);
  EXPECT_GT(c.speed_kmh(), 0);
  EXPECT_LT(c.speed_kmh(), 1);
}

TEST_F(VehicleControllerTest, FullBrakeStopsTheBusAndHoldsIt) {
  get_up_to(40);
  drive({0, 0, 1}, 6);
  EXPECT_NEAR(car->speed_kmh(), 0, 0.01);
  const Vec3 stopped = position();
  drive({0, 0, 1}, 2);
  EXPECT_NEAR(distance(position(), stopped), 0, 0.01);
}

TEST_F(VehicleControllerTest, OffTheThrottleItCoastsToAStop) {
  get_up_to(30);
  drive({0, 0, 0}, 30);
  EXPECT_NEAR(car->speed_kmh(), 0, 0.01);
}

TEST_F(VehicleControllerTest, ReverseBacksUpToItsOwnTopSpeed) {
  float slowest = 0;
  drive({-1, 0, 0}, 20, [&] { slowest = std::min(slowest, car->speed_kmh()); });
  EXPECT_GE(slowest, -car->reverseTopSpeedKmh - 0.01f);
  EXPECT_LT(car->speed_kmh(), -0.95f * car->reverseTopSpeedKmh);
  EXPECT_LT(position().z, -20);
}

TEST_F(VehicleControllerTest, SteeringRightTurnsTowardsIncreasingYawBothWays) {
  get_up_to(15);
  drive({0.3f, 1, 0}, 1);
  EXPECT_GT(body->angular_velocity(), 5);
  EXPECT_GT(position().x, 0);
  EXPECT_GT(car->wheel_angle(), 0);
  // Backing up with the same lock swings the nose the other way.
  drive({-1, 1, 0}, 5);
  ASSERT_LT(car->speed_kmh(), -5);
  EXPECT_LT(body->angular_velocity(), -5);
}

TEST_F(VehicleControllerTest, TheTurningCircleWidensWithSpeedAsTheLockShrinks) {
  const float slow = circle_radius(5);
  const float slow_lock = car->wheel_angle();
  const float fast = circle_radius(40);
  EXPECT_LT(car->wheel_angle(), slow_lock);
  EXPECT_GT(fast, 1.5f * slow);
  // At walking pace the bicycle's circle: the rear axle's radius and half the wheelbase.
  const float rear = car->wheelBase / std::tan(slow_lock * kDegToRad);
  EXPECT_NEAR(slow, std::hypot(rear, car->wheelBase / 2), 0.3f);
}

TEST_F(VehicleControllerTest, ASidewaysShoveDiesOutInsteadOfSliding) {
  struct Case {
    const char* what;
    float speed_kmh;
  };
  for (Case c : {Case{"at a standstill", 0}, Case{"while driving", 30}}) {
    SCOPED_TRACE(c.what);
    if (c.speed_kmh > 0) get_up_to(c.speed_kmh);
    const float x = position().x;
    body->set_velocity(body->velocity() + Vec3{4, 0, 0});
    drive({c.speed_kmh > 0 ? 0.2f : 0.0f, 0, 0}, 0.2f);
    EXPECT_NEAR(body->velocity().x, 0, 0.05);
    EXPECT_NEAR(position().x, x, 0.1f);
  }
}

TEST_F(VehicleControllerTest, AKinematicBusIgnoresTheInputsAndBuildsNothingUp) {
  body->set_kinematic(true);
  const Vec3 parked = position();
  drive({1, 1, 0}, 2);
  EXPECT_NEAR(distance(position(), parked), 0, 1e-4);
  EXPECT_NEAR(body->angular_velocity(), 0, 1e-4);
  EXPECT_EQ(car->wheel_angle(), 0);
  // Released with the pedals up it stays where it is.
  body->set_kinematic(false);
  drive({0, 0, 0}, 1);
  EXPECT_NEAR(distance(position(), parked), 0, 1e-3);
  // The steering still reads, for the driver's hands.
  world.input().set_drive({0, -1, 0});
  body->set_kinematic(true);
  EXPECT_EQ(car->steering_input(), -1);
}

TEST_F(VehicleControllerTest, ItStopsAtAWallInsteadOfDrivingThroughIt) {
  auto wall = std::make_unique<Object>("Wall");
  wall->transform().set_position({0, 0, 30});
  wall->add_component<BoxCollider>().size = {20, 3, 1};
  world.adopt(std::move(wall));
  drive({1, 0, 0}, 10);
  // The bus is 10 m long: its nose at the wall's face.
  EXPECT_LT(position().z, 30 - 0.5f - 5 + 0.1f);
  EXPECT_GT(position().z, 20);
  EXPECT_LT(std::fabs(car->speed_kmh()), 1);
}

// A hit into a wall is counted once with the speed it went in at; pushing on against the wall adds none,
// and a nudge at a crawl is no hit at all.
TEST_F(VehicleControllerTest, AHitIsCountedOnceWithItsSpeedAndANudgeIsNone) {
  struct Case {
    const char* what;
    float kmh;       // the speed set just short of the wall
    float throttle;  // held on into it
    std::uint32_t hits;
  };
  for (const Case& c : {Case{"at 20 km/h", 20, 1, 1}, Case{"at 8 km/h", 8, 0.3f, 1},
                        Case{"creeping from a stand", 0, 0.15f, 0}}) {
    SCOPED_TRACE(c.what);
    World w;
    install_physics(w);
    Object& b = make_default_bus(w);
    auto* ctl = b.get_component<VehicleController>();
    auto wall = std::make_unique<Object>("Wall");
    wall->transform().set_position({0, 0, 5.2f + 0.5f});  // its face 0.2 m off the bus's nose
    wall->add_component<BoxCollider>().size = {20, 3, 1};
    w.adopt(std::move(wall));
    w.step(kFixedStepFlicks);
    b.get_component<RigidBody>()->set_velocity({0, 0, c.kmh / 3.6f});
    w.input().set_drive({c.throttle, 0, 0});
    for (int i = 0; i < 150; ++i) w.step(kFixedStepFlicks);
    EXPECT_EQ(ctl->last_hit().count, c.hits);
    if (c.hits) {
      EXPECT_NEAR(ctl->last_hit().speed, c.kmh / 3.6f, 0.15f * c.kmh / 3.6f);
    }
  }
}

// Driven at a steady throttle from the road up onto a pavement, the bus slows on it and feels the kerb
// (a felt hit as the front wheels get up, another for the back ones); a pavement beside its way changes
// nothing, to the bit. A city's pavement (a kerb) does so only while the world's kerb drag is on; with
// it off the bus drives over it as over the road, to the bit.
TEST_F(VehicleControllerTest, APavementIsClimbedSlowlyWithABumpAndOneBesideTheWayChangesNothing) {
  struct Run {
    float z = 0, kmh = 0;
    std::uint32_t hits = 0;
  };
  auto run = [](std::optional<Vec3> pavement_at, bool kerb = false, bool kerbs_on = false) {
    World w;
    install_physics(w);
    set_kerb_drag(w, kerbs_on);
    Object& b = make_default_bus(w);
    if (pavement_at) {
      auto slab = std::make_unique<Object>("Pavement");
      slab->transform().set_position(*pavement_at);
      auto& drag = slab->add_component<DragSurface>();
      drag.size = {20, 0, 40};
      drag.kerb = kerb;
      w.adopt(std::move(slab));
    }
    w.step(kFixedStepFlicks);
    w.input().set_drive({0.4f, 0, 0});
    for (int i = 0; i < 8 * 50; ++i) w.step(kFixedStepFlicks);
    auto* ctl = b.get_component<VehicleController>();
    return Run{b.transform().position().z, ctl->speed_kmh(), ctl->last_hit().count};
  };
  const Run road = run(std::nullopt);
  const Run climbed = run(Vec3{0, 0, 10 + 20});  // its near edge 10 m ahead of the bus's middle
  const Run beside = run(Vec3{30, 0, 30});
  EXPECT_LT(climbed.z, road.z - 2);
  EXPECT_LT(climbed.kmh, 0.6f * road.kmh);
  EXPECT_EQ(climbed.hits, 2u);  // the front wheels get up, then the back ones
  EXPECT_EQ(road.hits, 0u);
  EXPECT_EQ(beside.z, road.z);
  EXPECT_EQ(beside.kmh, road.kmh);
  EXPECT_EQ(beside.hits, 0u);
  const Run kerb_off = run(Vec3{0, 0, 10 + 20}, true, false);
  const Run kerb_on = run(Vec3{0, 0, 10 + 20}, true, true);
  EXPECT_EQ(kerb_off.z, road.z);
  EXPECT_EQ(kerb_off.hits, 0u);
  EXPECT_EQ(kerb_on.z, climbed.z);
  EXPECT_EQ(kerb_on.hits, climbed.hits);
}

TEST_F(VehicleControllerTest, SteeringInputIsThePlayersSteerInEveryModeUnsmoothed) {
  struct Case {
    float steer;
    float reads;
  };
  for (int mode = kButtonsMode; mode <= kJoystickMode; ++mode) {
    ASSERT_TRUE(set_mobile_control_mode(mode));
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{-1, -1}, Case{0.3f, 0.3f}, Case{1.5f, 1}, Case{-2, -1}}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", steer " << c.steer);
      world.input().set_drive({0, c.steer, 0});
      world.step(kFixedStepFlicks);
      EXPECT_FLOAT_EQ(car->steering_input(), c.reads);
    }
  }
  // The wheels, unlike the input, take their time.
  world.input().set_drive({0, 1, 0});
  world.step(kFixedStepFlicks);
  world.input().set_drive({0, -1, 0});
  world.step(kFixedStepFlicks);
  EXPECT_EQ(car->steering_input(), -1);
  EXPECT_GT(car->wheel_angle(), -car->maxSteerAngle);
}

TEST_F(VehicleControllerTest, WithoutExternalInputOnlySetInputDrivesIt) {
  car->useExternalInput = false;
  drive({1, 1, 0}, 1);
  EXPECT_NEAR(car->speed_kmh(), 0, 1e-3);
  EXPECT_EQ(car->steering_input(), 0);
  car->set_input({-1, 0.5f, 0});
  drive({1, 1, 0}, 1);
  EXPECT_LT(car->speed_kmh(), -1);
  EXPECT_EQ(car->steering_input(), 0.5f);
}

}  // namespace
}  // namespace bl
