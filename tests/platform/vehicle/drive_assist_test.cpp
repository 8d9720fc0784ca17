#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/vehicle/drive_assist.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_measure.h"
#include "platform/vehicle/vehicle_model.h"

namespace bl {
namespace {

constexpr float kDt = 0.02f;

AssistedBus bus_at(float speed) {
  return {VehicleTuning{}, 6000, speed};
}

// Reverse against a forward roll brakes, whatever its strength; the bus then stands for the stand's
// time before backing up, and the same the other way round. A change of mind restarts it.
TEST(DriveAssist, AThrottleAgainstTheRollBrakesToAStandThenWaitsBeforeDrivingTheOtherWay) {
  for (float way : {-1.0f, 1.0f}) {
    for (float strength : {1.0f, 0.3f}) {
      SCOPED_TRACE("way " + std::to_string(way) + ", strength " + std::to_string(strength));
      DriveAssist assist;
      const Input::Drive asked{way * strength, 0.5f, 0};
      Input::Drive d = assist.shape(asked, bus_at(-way * 3), kDt);
      EXPECT_EQ(d.throttle, 0);
      EXPECT_EQ(d.brake, 1);
      EXPECT_EQ(d.steer, 0.5f);  // steering is the player's own
      // Standing now: it holds, braked, for the stand.
      int held = 0;
      for (; held < 100; ++held) {
        d = assist.shape(asked, bus_at(0), kDt);
        if (d.throttle != 0) break;
        EXPECT_EQ(d.brake, 1);
      }
      EXPECT_NEAR(held * kDt, assist.tuning.standSeconds, kDt * 1.01f);
      EXPECT_GT(d.throttle * way, 0);
    }
  }
}

// Letting go ends the stand: the next press from a standstill drives at once, and nobody's drive (the
// autopilot's, a script's) is touched while the throttle is nil.
TEST(DriveAssist, NoThrottlePassesThroughAndForgetsTheStand) {
  DriveAssist assist;
  assist.shape({-1, 0, 0}, bus_at(2), kDt);
  assist.shape({-1, 0, 0}, bus_at(0), kDt);
  const Input::Drive idle{0, -0.7f, 0.25f};
  const Input::Drive d = assist.shape(idle, bus_at(0), kDt);
  EXPECT_EQ(d.throttle, idle.throttle);
  EXPECT_EQ(d.steer, idle.steer);
  EXPECT_EQ(d.brake, idle.brake);
  EXPECT_EQ(assist.shape({-1, 0, 0}, bus_at(0), kDt).throttle, -1);
}

// A firm throttle with the roll, or from a stand, is the player's as it is; so is a light one with the
// brake held (the brake rules).
TEST(DriveAssist, AFirmThrottleOrOneWithTheBrakeIsLeftAsItIs) {
  struct Case {
    Input::Drive in;
    float speed;
  };
  for (const Case& c : {Case{{1, 0, 0}, 0}, Case{{1, 0.2f, 0}, 5}, Case{{-0.8f, 0, 0}, -1},
                        Case{{0.3f, 0, 1}, 0}, Case{{0.5f, 0, 0}, 2}}) {
    DriveAssist assist;
    const Input::Drive d = assist.shape(c.in, bus_at(c.speed), kDt);
    EXPECT_EQ(d.throttle, c.in.throttle) << c.in.throttle << " at " << c.speed;
    EXPECT_EQ(d.brake, c.in.brake) << c.in.throttle << " at " << c.speed;
  }
}

// Driven on the real model, a light throttle settles at the creep pace on light and heavy, weak and
// strong buses alike, both ways, and comes down to it from a run without lurching.
TEST(DriveAssist, ALightThrottleHoldsTheCreepPaceOnAnyTuning) {
  struct Case {
    const char* what;
    float mass, engine, start_kmh, throttle;
  };
  const Case cases[] = {
      {"default bus from a stand", 6000, 12000, 0, 0.3f},
      {"heavy, weak", 9000, 8000, 0, 0.2f},
      {"light, strong", 5000, 25000, 0, 0.4f},
      {"backing up", 6000, 12000, 0, -0.3f},
      {"coming down from 25 km/h", 6000, 12000, 25, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VehicleTuning t;
    t.engineForce = c.engine;
    DriveAssist assist;
    const float way = c.throttle > 0 ? 1.0f : -1.0f;
    float v = c.start_kmh / 3.6f, lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 12 * 50; ++i) {
      const Input::Drive d = assist.shape({c.throttle, 0, 0}, {t, c.mass, v}, kDt);
      v = step_forward_speed(t, c.mass, v, d, kDt);
      if (i >= 8 * 50) lo = std::min(lo, v * way), hi = std::max(hi, v * way);
    }
    EXPECT_NEAR(lo * 3.6f, assist.tuning.creepKmh, 0.3f);
    EXPECT_NEAR(hi * 3.6f, assist.tuning.creepKmh, 0.3f);
  }
}

// The figures of docs/vehicle.md on the default tuning: a firm stop, a steady walking pace, and reverse
// that stops the roll within a few metres before backing up.
TEST(DriveAssist, TheDefaultBusParksAsTheFiguresSay) {
  const LowSpeedFigures f = measure_low_speed([](World& w) -> Object& { return make_default_bus(w); });
  std::printf(
      "stop from 30 km/h %.2f s, creep %.2f km/h (spread %.2f), reverse from 10 km/h: on %.2f m, "
      "backing at 5 km/h after %.2f s\n",
      f.stopFrom30Seconds, f.creepKmh, f.creepSpreadKmh, f.reverseRollOnM, f.reverseSeconds);
  EXPECT_GT(f.stopFrom30Seconds, 1.5f);
  EXPECT_LT(f.stopFrom30Seconds, 4);
  EXPECT_NEAR(f.creepKmh, DriveAssistTuning{}.creepKmh, 0.3f);
  EXPECT_LT(f.creepSpreadKmh, 0.3f);
  EXPECT_GT(f.reverseRollOnM, 0.5f);
  EXPECT_LT(f.reverseRollOnM, 3);
  EXPECT_GT(f.reverseSeconds, DriveAssistTuning{}.standSeconds);
  EXPECT_LT(f.reverseSeconds, 4);
}

}  // namespace
}  // namespace bl
