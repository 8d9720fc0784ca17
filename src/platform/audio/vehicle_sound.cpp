#include "platform/audio/vehicle_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace bl::audio {

namespace {

// Fractions of the top speed where the box changes up: four gears.
constexpr float kShiftAt[] = {0.18f, 0.40f, 0.65f, 1.0f};
constexpr int kGears = 4;

float clamp01(float v) {
  return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
}

// Towards `target` with a time constant of `tau` seconds.
float ease(float now, float target, float dt, float tau) {
  return now + (target - now) * (1 - std::exp(-std::max(dt, 0.0f) / tau));
}

}  // namespace

VehicleSoundLevels vehicle_sound_target(const VehicleState& s) {
  VehicleSoundLevels l;
  const float speed = std::isfinite(s.speedKmh) ? std::fabs(s.speedKmh) : 0.0f;
  const float u = clamp01(speed / std::max(s.topSpeedKmh, 1.0f));
  const float load = clamp01(std::fabs(s.throttle));
  // The revs within the gear the speed is in: each gear runs from where the last changed up; the first
  // from idle.
  int gear = 0;
  while (gear < kGears - 1 && u > kShiftAt[gear]) ++gear;
  const float low = gear == 0 ? 0.0f : kShiftAt[gear - 1];
  float revs = (u - low) / (kShiftAt[gear] - low);
  if (gear > 0) revs = 0.35f + 0.65f * revs;  // a change up drops the revs, not to idle
  l.gear = gear + 1;
  l.enginePitch = 1 + 1.2f * revs + 0.15f * load;
  l.engineVolume = clamp01(0.35f + 0.25f * revs + 0.4f * load);
  // Squeal: past about a third of a g sideways, or a hard stop from speed.
  const float corner = clamp01((std::fabs(s.lateralAccel) - 3.5f) / 3.0f);
  const float stop = clamp01((s.brake - 0.6f) / 0.4f) * clamp01((speed - 15) / 15);
  l.tyreVolume = std::max(corner, stop) * clamp01(speed / 10);
  l.brakeVolume = clamp01(s.brake) * clamp01(speed / 8) * 0.8f;
  return l;
}

const VehicleSoundLevels& VehicleSound::step(const VehicleState& state, float dt) {
  const VehicleSoundLevels target = vehicle_sound_target(state);
  if (!started_) {
    started_ = true;
    levels_ = target;
    return levels_;
  }
  levels_.gear = target.gear;
  levels_.enginePitch = ease(levels_.enginePitch, target.enginePitch, dt, 0.12f);
  levels_.engineVolume = ease(levels_.engineVolume, target.engineVolume, dt, 0.15f);
  // Tyres and brakes come in quickly and die away a little slower.
  levels_.tyreVolume =
      ease(levels_.tyreVolume, target.tyreVolume, dt, target.tyreVolume > levels_.tyreVolume ? 0.05f : 0.2f);
  levels_.brakeVolume = ease(levels_.brakeVolume, target.brakeVolume, dt,
                             target.brakeVolume > levels_.brakeVolume ? 0.05f : 0.15f);
  return levels_;
}

float cornering_accel(float speed_kmh, float wheel_angle_deg, float wheel_base_m) {
  if (wheel_base_m <= 0) return 0;
  const float v = speed_kmh / 3.6f;
  return v * v * std::tan(wheel_angle_deg * kPi / 180) / wheel_base_m;
}

}  // namespace bl::audio
