#pragma once
// A body in the ground plane. World (x, z) is the physics plane; yaw (Euler y, degrees, +z turning towards
// +x) is the body's angle. The colliders at or below its object (down to the next body) make its shape.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace bl {

namespace physics_detail {
struct BodyRec;
class Scene;
}  // namespace physics_detail

class RigidBody : public Component {
 public:
  float mass = 1;  // kg
  float linearDamping = 0;
  float angularDamping = 0;
  bool isKinematic = false;  // the kinematic switch; as a field it is the value at creation
  bool isStatic = false;     // never moves (kerbs, buildings)

  ~RigidBody() override;

  Vec3 velocity() const;  // world, y = 0
  void set_velocity(Vec3 v);
  float angular_velocity() const;  // degrees per second; positive turns towards increasing yaw
  void set_angular_velocity(float degrees_per_second);
  void add_force(Vec3 force);  // world, newtons, at the centre of mass
  void add_force_at_position(Vec3 force, Vec3 world_point);
  void add_torque(float newton_metres);  // positive turns towards increasing yaw
  Vec3 point_velocity(Vec3 world_point) const;
  float get_mass() const;
  bool is_kinematic() const;
  void set_kinematic(bool kinematic);  // does not end or restart any contact
  // Kinematic bodies the engine moves (walkers, traffic): the body gets the velocity that reaches this
  // pose in one step, so what it meets is pushed, and contacts stay alive.
  void move_to(Vec3 world_position, float yaw_degrees);

  void on_enable() override;
  void on_disable() override;

 private:
  friend class physics_detail::Scene;

  physics_detail::Scene* scene_ = nullptr;
  physics_detail::BodyRec* rec_ = nullptr;
  // What was asked for before the body exists in the physics world; applied when it is made.
  Vec3 pending_velocity_{};
  float pending_angular_ = 0;  // degrees per second
  Vec3 pending_force_{};
  float pending_torque_ = 0;  // about the object's origin, towards increasing yaw
};

}  // namespace bl
