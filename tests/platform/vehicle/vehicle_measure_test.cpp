/*
 * Checks the driving figures that the measuring functions report for a bus. Each function takes a
 * factory that builds the bus in the World it is handed, so a test changes the tuning inside the
 * factory. The first test holds the default bus to absolute ranges, the second compares tuned
 * buses with an untouched one.
 */
#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_measure.h"

namespace bl {
namespace {

TEST(VehicleMeasure, TheDefaultTuningDrivesLikeABus) {
  const MeasuredFigures f = measure_vehicle([](World& w) -> Object& { return make_default_bus(w); });
  const float top = VehicleController{}.topSpeedKmh;
  EXPECT_NEAR(f.topSpeedKmh, top, 0.05f * top);
  EXPECT_LE(f.topSpeedKmh, top);
  EXPECT_GE(f.zeroTo30Seconds, 3);
  EXPECT_LE(f.zeroTo30Seconds, 15);
  EXPECT_GE(f.turningCircleM, 15);
  EXPECT_LE(f.turningCircleM, 30);
  EXPECT_GE(f.stoppingDistance30M, 8);
  EXPECT_LE(f.stoppingDistance30M, 30);
}

// The figures follow the tuning they measure, not the defaults.
TEST(VehicleMeasure, FiguresFollowTheTuning) {
  // The tweak is captured by value because the returned factory runs after this call has ended.
  auto tuned = [](auto tweak) {
    return [tweak](World& w) -> Object& {
      Object& bus = make_default_bus(w);
      tweak(*bus.get_component<VehicleController>());
      return bus;
    };
  };
  const auto base = tuned([](VehicleController&) {});
  EXPECT_NEAR(measure_top_speed_kmh(tuned([](VehicleController& c) { c.topSpeedKmh = 40; })), 40, 2);
  EXPECT_GT(measure_time_to_kmh(tuned([](VehicleController& c) { c.engineForce /= 2; })),
            1.5f * measure_time_to_kmh(base));
  EXPECT_GT(measure_turning_circle_m(tuned([](VehicleController& c) { c.wheelBase *= 1.5f; })),
            1.3f * measure_turning_circle_m(base));
  // Under constant deceleration twice the force would halve the distance; 0.7 leaves room for
  // other effects.
  EXPECT_LT(measure_stopping_distance_m(tuned([](VehicleController& c) { c.brakeForce *= 2; })),
            0.7f * measure_stopping_distance_m(base));
  // A bus that cannot reach the speed says so.
  EXPECT_LT(measure_time_to_kmh(tuned([](VehicleController& c) { c.topSpeedKmh = 20; })), 0);
}

}  // namespace
}  // namespace bl
