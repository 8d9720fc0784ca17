#pragma once
// Drives the bus body on its object (the RigidBody beside it) from throttle, brake and steering, once per
// fixed step. See docs/vehicle.md for the fields and how the inputs map.

#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/vehicle/vehicle_model.h"

namespace bl {

class RigidBody;

class VehicleController : public Component {
 public:
  // Tuning, from the bus's data; the weight is the body's mass.
  float topSpeedKmh = VehicleTuning{}.topSpeedKmh;
  float reverseTopSpeedKmh = VehicleTuning{}.reverseTopSpeedKmh;
  float engineForce = VehicleTuning{}.engineForce;
  float brakeForce = VehicleTuning{}.brakeForce;
  float engineBraking = VehicleTuning{}.engineBraking;
  float rollingResistance = VehicleTuning{}.rollingResistance;
  float wheelBase = VehicleTuning{}.wheelBase;
  float maxSteerAngle = VehicleTuning{}.maxSteerAngle;
  float steerAngleAtTopSpeed = VehicleTuning{}.steerAngleAtTopSpeed;
  float steerRate = VehicleTuning{}.steerRate;
  float sideGrip = VehicleTuning{}.sideGrip;
  // True: the world's Input::Drive (keyboard, on-screen controls, a script's `drive`). False: the last
  // set_input(), nothing until then.
  bool useExternalInput = true;

  void set_input(Input::Drive input) { own_input_ = input; }
  // The input this step reads: from the world or from set_input(), each clamped to its range.
  Input::Drive input() const;

  // The steering input as the current control mode maps the player's input, -1..1, not smoothed.
  float steering_input() const;
  // Signed, forward positive; 0 without a body.
  float speed_kmh() const;
  // The front wheels' angle in degrees (+ = right); it follows the steering at steerRate.
  float wheel_angle() const { return wheel_angle_; }

  VehicleTuning tuning() const;

  // Where the four wheels touch the ground, as the drive places them for the pavement's drag: half the
  // wheel base fore and aft, the body's half width less 0.2 m to each side; back left, back right, front
  // left, front right.
  std::array<Vec3, 4> wheel_points() const;

  // The bus's last felt hit on something solid (a wall, a car) or a wheel getting up a kerb onto a
  // DragSurface: how fast it went into it (m/s, along the
  // contact's normal) and a count that goes up by one with each, so a reader (the camera's shake, a bump's
  // sound) tells a new one from the last. A brush slower than kFeltHitSpeed is not counted.
  struct Hit {
    float speed = 0;
    std::uint32_t count = 0;
  };
  static constexpr float kFeltHitSpeed = 0.5f;
  const Hit& last_hit() const { return hit_; }

  void fixed_update() override;
  void on_collision_enter(const Contact& contact) override;

 private:
  RigidBody* body() const;

  Input::Drive own_input_;
  float wheel_angle_ = 0;
  Hit hit_;
  int wheels_up_ = 0;  // wheels on a DragSurface at the last step
};

}  // namespace bl
