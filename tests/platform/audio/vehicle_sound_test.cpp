#include "platform/audio/vehicle_sound.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bl::audio {
namespace {

VehicleState at(float kmh, float throttle = 0, float brake = 0, float lateral = 0) {
  VehicleState s;
  s.speedKmh = kmh;
  s.topSpeedKmh = 60;
  s.throttle = throttle;
  s.brake = brake;
  s.lateralAccel = lateral;
  return s;
}

// The engine climbs through each gear and drops back at each change up, never to idle; load makes it
// louder and a touch higher; reversing is driving too.
TEST(VehicleSound, TheEngineRevsThroughTheGearsAndLoadMakesItLouder) {
  const VehicleSoundLevels idle = vehicle_sound_target(at(0));
  EXPECT_FLOAT_EQ(idle.enginePitch, 1);
  EXPECT_GT(idle.engineVolume, 0.2f);  // an idling bus is heard
  EXPECT_EQ(idle.gear, 1);

  float last_pitch = idle.enginePitch;
  int changes = 0;
  for (float kmh = 0.5f; kmh <= 60; kmh += 0.5f) {
    const VehicleSoundLevels l = vehicle_sound_target(at(kmh, 1));
    const VehicleSoundLevels coasting = vehicle_sound_target(at(kmh, 0));
    SCOPED_TRACE(kmh);
    EXPECT_GT(l.engineVolume, coasting.engineVolume);
    EXPECT_GT(l.enginePitch, coasting.enginePitch);
    EXPECT_GT(l.enginePitch, 1.1f);
    EXPECT_LE(l.enginePitch, 2.5f);
    EXPECT_LE(l.engineVolume, 1.0f);
    if (l.enginePitch < last_pitch) ++changes;
    last_pitch = l.enginePitch;
  }
  EXPECT_EQ(changes, 3);  // four gears
  EXPECT_EQ(vehicle_sound_target(at(60, 1)).gear, 4);
  EXPECT_FLOAT_EQ(vehicle_sound_target(at(-8, -1)).enginePitch, vehicle_sound_target(at(8, 1)).enginePitch);
}

TEST(VehicleSound, TyresSquealOnlyWhenCorneringOrStoppingHardAndBrakesOnlyWhileRolling) {
  struct Case {
    const char* what;
    VehicleState state;
    bool tyres, brakes;
  };
  const Case cases[] = {
      {"cruising straight", at(40, 0.5f), false, false},
      {"a gentle bend", at(30, 0.3f, 0, cornering_accel(30, 3, 6)), false, false},
      {"a hard bend", at(35, 0.3f, 0, cornering_accel(35, 20, 6)), true, false},
      {"full lock at walking pace", at(5, 0.2f, 0, cornering_accel(5, 35, 6)), false, false},
      {"a light brake", at(30, 0, 0.3f), false, true},
      {"a hard stop from speed", at(45, 0, 1), true, true},
      {"a hard brake at a crawl", at(4, 0, 1), false, true},
      {"standing on the brake", at(0, 0, 1), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VehicleSoundLevels l = vehicle_sound_target(c.state);
    EXPECT_EQ(l.tyreVolume > 0.05f, c.tyres) << l.tyreVolume;
    EXPECT_EQ(l.brakeVolume > 0.05f, c.brakes) << l.brakeVolume;
    EXPECT_LE(l.tyreVolume, 1.0f);
    EXPECT_LE(l.brakeVolume, 1.0f);
  }
  EXPECT_NEAR(cornering_accel(36, 45, 5), 20, 1e-3);  // 10 m/s on a 5 m radius
  EXPECT_LT(cornering_accel(36, -45, 5), 0);
  EXPECT_EQ(cornering_accel(36, 45, 0), 0);
}

TEST(VehicleSound, LevelsMoveSmoothlyAndSettleWithinASecond) {
  VehicleSound sound;
  const float dt = 1.0f / 60;
  const VehicleSoundLevels first = sound.step(at(0), dt);  // the first step starts where the state is
  EXPECT_FLOAT_EQ(first.engineVolume, vehicle_sound_target(at(0)).engineVolume);
  const VehicleSoundLevels floored = vehicle_sound_target(at(45, 1, 0, 8));
  const float before = sound.levels().engineVolume;
  sound.step(at(45, 1, 0, 8), dt);
  // One frame after the throttle goes down the engine has moved, but not jumped.
  EXPECT_GT(sound.levels().engineVolume, before);
  EXPECT_LT(sound.levels().engineVolume - before, (floored.engineVolume - before) * 0.2f);
  for (int i = 0; i < 60; ++i) sound.step(at(45, 1, 0, 8), dt);
  EXPECT_NEAR(sound.levels().engineVolume, floored.engineVolume, 0.01f);
  EXPECT_NEAR(sound.levels().enginePitch, floored.enginePitch, 0.01f);
  EXPECT_NEAR(sound.levels().tyreVolume, floored.tyreVolume, 0.01f);
  // A frozen frame (dt 0) and nonsense leave finite levels.
  sound.step(at(NAN, INFINITY, NAN, NAN), 0);
  sound.step(at(NAN, INFINITY, NAN, NAN), dt);
  for (float v : {sound.levels().engineVolume, sound.levels().enginePitch, sound.levels().tyreVolume,
                  sound.levels().brakeVolume})
    EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace bl::audio
