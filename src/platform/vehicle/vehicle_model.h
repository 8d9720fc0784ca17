#pragma once
// The bus's driving model without the engine around it: a kinematic bicycle on the ground plane, stepped
// once per fixed step. The controller feeds it the body's velocity and writes the result back, so whatever
// the physics did to the body in between (a wall, another car) is where the next step starts from.

#include "platform/core/input.h"

namespace bl {

struct VehicleTuning {
  float topSpeedKmh = 60;
  float reverseTopSpeedKmh = 15;
  float engineForce = 12000;         // N at the wheels
  float brakeForce = 16000;          // N at full brake
  float engineBraking = 2500;        // N, off the throttle
  float rollingResistance = 0.015f;  // fraction of the weight
  float wheelBase = 5;               // m, axles centred on the body's origin
  float maxSteerAngle = 35;          // deg, at standstill
  float steerAngleAtTopSpeed = 10;   // deg
  float steerRate = 120;             // deg/s the front wheels turn at
  float sideGrip = 0.9f;             // 0..1: share of the sideways slip taken out per 0.02 s step
};

// Throttle -1..1 (negative: reverse), steer -1..1 (positive: right, towards increasing yaw), brake 0..1.
using DriveInput = Input::Drive;

// The body's motion in its own frame: forward and rightward speed (m/s), yaw rate (deg/s, + = right).
struct PlanarMotion {
  float forward = 0;
  float lateral = 0;
  float yawRate = 0;
};

constexpr float kGravity = 9.81f;

// The front wheels' lock at a speed (m/s, either sign): from maxSteerAngle at rest down to
// steerAngleAtTopSpeed at top speed, and no further.
float steer_lock_deg(const VehicleTuning& tuning, float speed);

// The front wheels' angle after one step of `dt`, turning towards steer × lock at `rate`.
float step_wheel_angle(const VehicleTuning& tuning, float current_deg, float steer, float speed, float dt);

// Forward speed after one step. Resistance (brake, rolling, engine braking) pulls towards zero and never
// past it; drive force that the resistance swallows at rest does not move the bus; the engine never
// pushes beyond the top speed of its direction. Throttle against the motion acts as the brake.
float step_forward_speed(const VehicleTuning& tuning, float mass, float forward, const DriveInput& input,
                         float dt);

// Yaw rate (deg/s) of the bicycle at a forward speed with the front wheels at an angle.
float bicycle_yaw_rate(float forward, float wheel_angle_deg, float wheel_base);

// One whole step: the new planar motion, given the wheel angle already stepped.
PlanarMotion step_motion(const VehicleTuning& tuning, float mass, const PlanarMotion& now,
                         const DriveInput& input, float wheel_angle_deg, float dt);

}  // namespace bl
