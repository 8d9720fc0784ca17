#pragma once
// An object's place in the world: local position, rotation and scale relative to its parent, with the
// world values derived through the parent chain.

#include "platform/core/math.h"

namespace bl {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}

  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) { local_position_ = p; }
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat r) { local_rotation_ = r.normalized(); }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) { local_scale_ = s; }
  Vec3 local_euler_angles() const { return local_rotation_.to_euler(); }
  void set_local_euler_angles(Vec3 degrees) { local_rotation_ = Quat::euler(degrees); }

  Vec3 position() const;
  void set_position(Vec3 world);
  Quat rotation() const;
  void set_rotation(Quat world);
  Vec3 euler_angles() const { return rotation().to_euler(); }
  void set_euler_angles(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }
  // World scale as far as it can be told without shear: the product of the scales up the chain.
  Vec3 lossy_scale() const;

  Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
  Vec3 right() const { return rotation().rotate({1, 0, 0}); }
  Vec3 up() const { return rotation().rotate({0, 1, 0}); }

  Vec3 transform_point(Vec3 local) const;          // local space of this object to world
  Vec3 inverse_transform_point(Vec3 world) const;  // world to local space of this object
  Vec3 transform_direction(Vec3 local) const { return rotation().rotate(local); }
  Vec3 inverse_transform_direction(Vec3 world) const { return rotation().inverse().rotate(world); }

 private:
  const Transform* parent() const;

  Object* owner_;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_{1, 1, 1};
};

}  // namespace bl
