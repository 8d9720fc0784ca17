#pragma once
// The player's drive shaped for parking, before it reaches the bus: a light throttle creeps at a steady
// walking pace, and a throttle against the way the bus rolls brakes it to a stand, holds it there a
// moment, then drives the other way. Only the player's devices go through it (keys, touch, controllers);
// the autopilot and scripts drive the bus as they always did. See docs/vehicle.md.

#include "platform/core/input.h"
#include "platform/vehicle/vehicle_model.h"

namespace bl {

// What a creep key or a pedal's heel asks for: a light throttle.
inline constexpr float kCreepThrottle = 0.3f;

struct DriveAssistTuning {
  float creepKmh = 5;           // the pace a light throttle holds, forward and backward
  float lightThrottle = 0.4f;   // a throttle up to this (either way) creeps
  float creepAcceleration = 1;  // m/s², at most, getting to the pace
  float standSeconds = 0.4f;    // the stand between braking a roll and driving the other way
};

// What the assist knows of the bus: its tuning, its weight and its signed forward speed (m/s).
struct AssistedBus {
  VehicleTuning tuning;
  float mass = 0;
  float speed = 0;
};

// What a light throttle in `direction` (+1 forward, -1 back) asks of the engine and the brake so the bus
// holds the creep pace: the throttle the rolling resistance takes, plus a pull towards the pace; faster
// than the pace, the brake. The throttle stays over the engine braking's threshold, so the bus does not
// lurch between pulling and engine braking. Throttle 0..1 (the magnitude), brake 0..1.
struct CreepDrive {
  float throttle = 0;
  float brake = 0;
};
CreepDrive creep_drive(const DriveAssistTuning& assist, const AssistedBus& bus, float direction, float dt);

class DriveAssist {
 public:
  DriveAssistTuning tuning;

  // The drive to give the bus for the player's `raw` drive, `dt` seconds after the last call. No
  // throttle passes through as it is (and forgets a stand in progress).
  Input::Drive shape(const Input::Drive& raw, const AssistedBus& bus, float dt);

 private:
  float against_ = 0;  // the way asked while the bus was rolling the other: braking, then the stand
  float stood_ = 0;    // seconds it has stood since
};

}  // namespace bl
