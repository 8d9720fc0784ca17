/*
 * Computes the bus's next planar motion from its present one, with no state kept between calls.
 * The caller steps the wheel angle first and passes it to step_motion, which takes the new forward
 * speed, derives the yaw rate from it, and then blends yaw and sideways speed towards what the
 * bicycle would do.
 */
#include "platform/vehicle/vehicle_model.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace bl {

namespace {

constexpr float kKmhToMs = 1.0f / 3.6f;

// Below this the bus counts as standing, so a throttle against a crawl drives instead of braking.
constexpr float kStandingSpeed = 0.1f;

float sign(float v) {
  return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

}  // namespace

// With the default tuning, 30 km/h is half the top speed, so the lock is 35 + (10 - 35) × 0.5 =
// 22.5 degrees. The floor on `top` prevents a division by zero.
float steer_lock_deg(const VehicleTuning& tuning, float speed) {
  const float top = std::max(tuning.topSpeedKmh * kKmhToMs, 0.01f);
  const float t = std::clamp(std::fabs(speed) / top, 0.0f, 1.0f);
  return tuning.maxSteerAngle + (tuning.steerAngleAtTopSpeed - tuning.maxSteerAngle) * t;
}

// At 120 deg/s and a 0.02 s step the wheels move at most 2.4 degrees, and they stop on the target
// instead of overshooting.
float step_wheel_angle(const VehicleTuning& tuning, float current_deg, float steer, float speed, float dt) {
  const float target = std::clamp(steer, -1.0f, 1.0f) * steer_lock_deg(tuning, speed);
  const float max_step = std::max(tuning.steerRate, 0.0f) * dt;
  return current_deg + std::clamp(target - current_deg, -max_step, max_step);
}

float step_forward_speed(const VehicleTuning& tuning, float mass, float forward, const DriveInput& input,
                         float dt) {
  mass = std::max(mass, 1e-3f);
  const float throttle = std::clamp(input.throttle, -1.0f, 1.0f);
  float brake = std::clamp(input.brake, 0.0f, 1.0f);

  const bool standing = std::fabs(forward) <= kStandingSpeed;
  float drive = 0;
  // Throttle 0.4 while rolling backwards at 1 m/s adds 0.4 to the brake instead of driving.
  if (throttle != 0 && (standing || sign(throttle) == sign(forward)))
    drive = tuning.engineForce * throttle;
  else
    brake = std::min(1.0f, brake + std::fabs(throttle));  // throttle against the motion

  float resist = brake * tuning.brakeForce + tuning.rollingResistance * mass * kGravity;
  if (std::fabs(throttle) < 0.05f) resist += tuning.engineBraking;
  const float resist_dv = std::max(resist, 0.0f) / mass * dt;

  const float slowed = sign(forward) * std::max(std::fabs(forward) - resist_dv, 0.0f);
  // What the resistance did not use up in stopping the bus holds it against the drive, as friction would.
  const float left = resist_dv - (std::fabs(forward) - std::fabs(slowed));
  // Full default throttle from rest at 6000 kg gives 0.04 m/s per step; rolling resistance takes
  // about 0.003 of it, leaving 0.037.
  float drive_dv = drive / mass * dt;
  drive_dv = std::fabs(drive_dv) <= left ? 0.0f : drive_dv - sign(drive_dv) * left;

  float next = slowed + drive_dv;
  // A bus already above its top speed, pushed there by a collision say, is not cut down to it; it
  // just gains nothing from the engine.
  if (drive_dv > 0) next = std::min(next, std::max(slowed, tuning.topSpeedKmh * kKmhToMs));
  if (drive_dv < 0) next = std::max(next, std::min(slowed, -tuning.reverseTopSpeedKmh * kKmhToMs));
  return next;
}

float bicycle_yaw_rate(float forward, float wheel_angle_deg, float wheel_base) {
  if (wheel_base <= 0) return 0;
  return forward * std::tan(wheel_angle_deg * kDegToRad) / wheel_base * kRadToDeg;
}

PlanarMotion step_motion(const VehicleTuning& tuning, float mass, const PlanarMotion& now,
                         const DriveInput& input, float wheel_angle_deg, float dt) {
  const float grip = std::clamp(tuning.sideGrip, 0.0f, 1.0f);
  PlanarMotion next;
  next.forward = step_forward_speed(tuning, mass, now.forward, input, dt);
  const float yaw_target = bicycle_yaw_rate(next.forward, wheel_angle_deg, tuning.wheelBase);
  // The share is applied per call, whatever `dt` is, so sideGrip only means what the tuning says
  // at a 0.02 s step.
  next.yawRate = now.yawRate + (yaw_target - now.yawRate) * grip;
  // With the axles either side of the origin, the origin itself swings out by half the wheelbase.
  const float lateral_target = yaw_target * kDegToRad * tuning.wheelBase * 0.5f;
  next.lateral = now.lateral + (lateral_target - now.lateral) * grip;
  return next;
}

}  // namespace bl
