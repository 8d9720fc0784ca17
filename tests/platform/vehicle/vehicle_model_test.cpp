#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/math.h"
#include "platform/vehicle/vehicle_model.h"

namespace bl {
namespace {

constexpr float kDt = 0.02f;
constexpr float kMass = 6000;

float kmh(float ms) {
  return ms * 3.6f;
}
float ms(float kmh) {
  return kmh / 3.6f;
}

TEST(VehicleModel, SteeringLockShrinksLinearlyWithSpeedInEitherDirection) {
  VehicleTuning t;  // 35 deg at rest, 10 at 60 km/h
  struct Case {
    float speed_kmh;
    float lock;
  };
  for (Case c : {Case{0, 35}, Case{30, 22.5f}, Case{-30, 22.5f}, Case{60, 10}, Case{90, 10}}) {
    SCOPED_TRACE(c.speed_kmh);
    EXPECT_NEAR(steer_lock_deg(t, ms(c.speed_kmh)), c.lock, 1e-4);
  }
}

TEST(VehicleModel, WheelsTurnAtTheirRateTowardsTheLockAndNoFurther) {
  VehicleTuning t;  // 120 deg/s: 2.4 deg a step
  float angle = 0;
  angle = step_wheel_angle(t, angle, 1, 0, kDt);
  EXPECT_NEAR(angle, 2.4f, 1e-4);
  for (int i = 0; i < 100; ++i) angle = step_wheel_angle(t, angle, 1, 0, kDt);
  EXPECT_NEAR(angle, 35, 1e-4);
  // Over the lock of a higher speed the wheels come back at the same rate.
  angle = step_wheel_angle(t, angle, 1, ms(60), kDt);
  EXPECT_NEAR(angle, 32.6f, 1e-4);
  for (int i = 0; i < 100; ++i) angle = step_wheel_angle(t, angle, -1, 0, kDt);
  EXPECT_NEAR(angle, -35, 1e-4);
}

// Forward speed after holding an input for a while, from a starting speed.
float hold(const VehicleTuning& t, float from_kmh, DriveInput in, float seconds) {
  float v = ms(from_kmh);
  for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i)
    v = step_forward_speed(t, kMass, v, in, kDt);
  return kmh(v);
}

TEST(VehicleModel, LongitudinalSpeedAfterHoldingAnInput) {
  VehicleTuning t;
  struct Case {
    const char* what;
    float from_kmh;
    DriveInput in;
    float seconds;
    float lo, hi;  // km/h, give or take the rounding of the unit change
  };
  const Case cases[] = {
      {"full throttle reaches top speed and stays there", 0, {1, 0, 0}, 120, 59.9f, 60},
      {"full reverse reaches reverse top speed", 0, {-1, 0, 0}, 60, -15, -14.9f},
      {"half throttle still gets going", 0, {0.5f, 0, 0}, 2, 3, 20},
      {"a throttle the rolling resistance swallows does not creep", 0, {0.01f, 0, 0}, 10, 0, 0},
      {"the brake holds against the throttle", 0, {1, 0, 1}, 5, 0, 0},
      {"full brake stops without rolling back", 40, {0, 0, 1}, 10, 0, 0},
      {"coasting comes to a stop", 30, {0, 0, 0}, 30, 0, 0},
      {"coasting forward never turns into reversing", -10, {0, 0, 0}, 30, 0, 0},
      {"throttle against reversing brakes first, then drives", -10, {1, 0, 0}, 1.5f, 0.5f, 10},
      {"reverse against forward motion brakes, then reverses", 20, {-1, 0, 0}, 3, -15, -0.5f},
      {"a bus pushed beyond top speed is not driven further", 80, {1, 0, 0}, 0.02f, 79, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float v = hold(t, c.from_kmh, c.in, c.seconds);
    EXPECT_GE(v, c.lo - 1e-3f);
    EXPECT_LE(v, c.hi + 1e-3f);
  }
}

TEST(VehicleModel, HeavierBusesAccelerateAndBrakeMoreSlowly) {
  VehicleTuning t;
  const float light = step_forward_speed(t, 5000, 0, {1, 0, 0}, kDt);
  const float heavy = step_forward_speed(t, 10000, 0, {1, 0, 0}, kDt);
  EXPECT_GT(light, heavy);
  EXPECT_GT(heavy, 0);
  EXPECT_LT(step_forward_speed(t, 5000, 10, {0, 0, 1}, kDt),
            step_forward_speed(t, 10000, 10, {0, 0, 1}, kDt));
}

TEST(VehicleModel, BicycleTurnsTowardsTheWheelsAndBackwardsTheOtherWay) {
  // 10 m/s on a 5 m wheelbase at 45 deg: 2 rad/s.
  EXPECT_NEAR(bicycle_yaw_rate(10, 45, 5), 2 * 57.29578f, 1e-2);
  EXPECT_LT(bicycle_yaw_rate(-10, 45, 5), 0);
  EXPECT_LT(bicycle_yaw_rate(10, -45, 5), 0);
  EXPECT_EQ(bicycle_yaw_rate(0, 45, 5), 0);
}

TEST(VehicleModel, GripTakesOutTheSideSlipAndSettlesTheYawOnTheBicycle) {
  VehicleTuning t;
  PlanarMotion m{10, 3, 0};  // shoved sideways while driving straight
  for (int i = 0; i < 5; ++i) m = step_motion(t, kMass, m, {}, 0, kDt);
  EXPECT_NEAR(m.lateral, 0, 3 * 1e-4);

  // At a steady lock the origin, halfway between the axles, swings out by yaw rate × half the wheelbase.
  for (int i = 0; i < 20; ++i) m = step_motion(t, kMass, m, {}, 20, kDt);
  const float yaw = bicycle_yaw_rate(m.forward, 20, t.wheelBase);
  EXPECT_NEAR(m.yawRate, yaw, 1e-2);
  EXPECT_NEAR(m.lateral, yaw * kPi / 180 * 2.5f, 1e-3);

  // With no grip at all the slip stays, as on ice.
  t.sideGrip = 0;
  PlanarMotion ice = step_motion(t, kMass, {10, 3, 0}, {}, 0, kDt);
  EXPECT_FLOAT_EQ(ice.lateral, 3);
}

}  // namespace
}  // namespace bl
