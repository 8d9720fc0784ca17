#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/contact.h"
#include "platform/core/game_clock.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/drag_surface.h"

namespace bl {

namespace {

// The body's heading and its right on the ground plane.
struct Heading {
  Vec3 forward;
  Vec3 right;
};

Heading heading_of(const Object& object) {
  Vec3 f = object.transform().forward();
  f = Vec3{f.x, 0, f.z}.normalized();
  if (f == Vec3{}) f = {0, 0, 1};  // pointing straight up or down: keep driving along +z
  return {f, {f.z, 0, -f.x}};
}

}  // namespace

Input::Drive VehicleController::input() const {
  Input::Drive in = own_input_;
  if (useExternalInput && has_world()) in = world().input().drive();
  in.throttle = std::clamp(in.throttle, -1.0f, 1.0f);
  in.steer = std::clamp(in.steer, -1.0f, 1.0f);
  in.brake = std::clamp(in.brake, 0.0f, 1.0f);
  return in;
}

// Every mode hands its steering over as Input::Drive's steer already (the front end turns the tilt, the
// wheel drag and the joystick into it), so the mapping is the same for all.
float VehicleController::steering_input() const {
  return input().steer;
}

float VehicleController::speed_kmh() const {
  RigidBody* b = body();
  return b ? dot(b->velocity(), heading_of(object()).forward) * 3.6f : 0.0f;
}

VehicleTuning VehicleController::tuning() const {
  VehicleTuning t;
  t.topSpeedKmh = topSpeedKmh;
  t.reverseTopSpeedKmh = reverseTopSpeedKmh;
  t.engineForce = engineForce;
  t.brakeForce = brakeForce;
  t.engineBraking = engineBraking;
  t.rollingResistance = rollingResistance;
  t.wheelBase = wheelBase;
  t.maxSteerAngle = maxSteerAngle;
  t.steerAngleAtTopSpeed = steerAngleAtTopSpeed;
  t.steerRate = steerRate;
  t.sideGrip = sideGrip;
  return t;
}

RigidBody* VehicleController::body() const {
  return object().get_component<RigidBody>();
}

std::array<Vec3, 4> VehicleController::wheel_points() const {
  const Heading h = heading_of(object());
  const auto* box = object().get_component<BoxCollider>();
  const float track = box ? std::max(0.5f, std::fabs(box->size.x) / 2 - 0.2f) : 1.1f;
  const Vec3 at = object().transform().position();
  std::array<Vec3, 4> out;
  std::size_t i = 0;
  for (float along : {-0.5f, 0.5f})
    for (float side : {-1.0f, 1.0f})
      out[i++] = at + h.forward * (along * wheelBase) + h.right * (side * track);
  return out;
}

void VehicleController::fixed_update() {
  RigidBody* b = body();
  // A kinematic body is placed by the game (at a stop, in a cut scene): the inputs leave it alone and
  // nothing builds up for when it is released.
  if (!b || b->is_kinematic() || b->isStatic) return;

  const Heading h = heading_of(object());
  const Vec3 v = b->velocity();
  const PlanarMotion now{dot(v, h.forward), dot(v, h.right), b->angular_velocity()};
  VehicleTuning t = tuning();
  const Input::Drive in = input();
  const float dt = time().fixed_delta_time();

  // Wheels on heavy ground (a pavement) drag; a wheel getting up onto it is a bump.
  if (const std::vector<const DragSurface*> surfaces = drag_surfaces(world()); !surfaces.empty()) {
    int on = 0;
    float extra = 0;
    for (const Vec3& wheel : wheel_points())
      for (const DragSurface* s : surfaces)
        if (s->contains(wheel)) {
          ++on, extra += std::max(s->rollingResistance, 0.0f) / 4;
          break;
        }
    t.rollingResistance += extra;
    if (on > wheels_up_ && std::fabs(now.forward) >= kFeltHitSpeed) {
      hit_.speed = std::fabs(now.forward) * 0.5f;  // a kerb is a small step: half the speed's knock
      ++hit_.count;
    }
    wheels_up_ = on;
  }

  wheel_angle_ = step_wheel_angle(t, wheel_angle_, in.steer, now.forward, dt);
  // The field, not get_mass(): the physics applies it at its step, so on a body's first step get_mass()
  // still reads the engine's default and a throttle would launch the bus.
  const PlanarMotion next = step_motion(t, b->mass, now, in, wheel_angle_, dt);
  b->set_velocity(h.forward * next.forward + h.right * next.lateral + Vec3{0, v.y, 0});
  b->set_angular_velocity(next.yawRate);
}

void VehicleController::on_collision_enter(const Contact& contact) {
  const float into = std::fabs(dot(contact.relative_velocity, contact.normal));
  if (into < kFeltHitSpeed) return;
  hit_.speed = into;
  ++hit_.count;
}

}  // namespace bl
