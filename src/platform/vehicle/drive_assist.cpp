#include "platform/vehicle/drive_assist.h"

#include <algorithm>
#include <cmath>

namespace bl {

namespace {

// Slower than this the bus stands (the driving model's own threshold is 0.1 m/s).
constexpr float kStanding = 0.1f;
// The driving model engine-brakes under this throttle.
constexpr float kEngineBrakingBelow = 0.05f;
// How quickly the creep closes on its pace, per second.
constexpr float kCreepPull = 2;

}  // namespace

CreepDrive creep_drive(const DriveAssistTuning& assist, const AssistedBus& bus, float direction, float dt) {
  const float engine = std::max(bus.tuning.engineForce, 1.0f);
  const float mass = std::max(bus.mass, 1.0f);
  const float pace = assist.creepKmh / 3.6f;
  const float along = bus.speed * direction;  // the speed the way it is asked to go
  // The pull aims to close the gap within the step at most, so a short step does not overshoot.
  const float pull = std::min(kCreepPull, dt > 0 ? 1 / dt : kCreepPull);
  const float want = std::clamp((pace - along) * pull, -assist.creepAcceleration, assist.creepAcceleration);
  const float rolling = bus.tuning.rollingResistance * mass * kGravity;
  const float pull_force = mass * want + rolling;  // what the engine is to give, net of the brake
  CreepDrive d;
  d.throttle = std::clamp(pull_force / engine, kEngineBrakingBelow, 1.0f);
  // Faster than the least throttle allows (coming down from a run): the brake takes off the rest.
  if (pull_force < kEngineBrakingBelow * engine) {
    const float excess = kEngineBrakingBelow * engine - pull_force;
    d.brake = std::clamp(excess / std::max(bus.tuning.brakeForce, 1.0f), 0.0f, 1.0f);
  }
  return d;
}

Input::Drive DriveAssist::shape(const Input::Drive& raw, const AssistedBus& bus, float dt) {
  const float throttle = std::clamp(raw.throttle, -1.0f, 1.0f);
  if (throttle == 0) {
    against_ = 0, stood_ = 0;
    return raw;
  }
  const float way = throttle > 0 ? 1.0f : -1.0f;
  if (against_ != way) against_ = 0, stood_ = 0;
  Input::Drive out = raw;
  const bool standing = std::fabs(bus.speed) <= kStanding;
  if (!standing && bus.speed * way < 0) {
    // Rolling the other way: brake to a stand first, whatever the throttle's strength.
    against_ = way, stood_ = 0;
    out.throttle = 0;
    out.brake = 1;
    return out;
  }
  if (against_ != 0) {
    stood_ += std::max(dt, 0.0f);
    if (stood_ < tuning.standSeconds) {
      out.throttle = 0;
      out.brake = 1;
      return out;
    }
    against_ = 0, stood_ = 0;
  }
  if (std::fabs(throttle) <= tuning.lightThrottle && raw.brake <= 0) {
    const CreepDrive creep = creep_drive(tuning, bus, way, dt);
    out.throttle = way * creep.throttle;
    out.brake = creep.brake;
  }
  return out;
}

}  // namespace bl
