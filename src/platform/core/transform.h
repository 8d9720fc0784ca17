#pragma once
// An object's place in the world: local position, rotation and scale relative to its parent, with the
// world values derived through the parent chain.

#include <cstdint>

#include "platform/core/math.h"

namespace bl {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}

  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) {
    local_position_ = p;
    invalidate();
  }
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat r) {
    local_rotation_ = r.normalized();
    invalidate();
  }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) {
    local_scale_ = s;
    invalidate();
  }
  Vec3 local_euler_angles() const { return local_rotation_.to_euler(); }
  void set_local_euler_angles(Vec3 degrees) {
    local_rotation_ = Quat::euler(degrees);
    invalidate();
  }

  Vec3 position() const {
    refresh();
    return world_position_;
  }
  void set_position(Vec3 world);
  Quat rotation() const {
    refresh();
    return world_rotation_;
  }
  void set_rotation(Quat world);
  Vec3 euler_angles() const { return rotation().to_euler(); }
  void set_euler_angles(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }
  // World scale as far as it can be told without shear: the product of the scales up the chain.
  Vec3 lossy_scale() const {
    refresh();
    return world_scale_;
  }

  Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
  Vec3 right() const { return rotation().rotate({1, 0, 0}); }
  Vec3 up() const { return rotation().rotate({0, 1, 0}); }

  Vec3 transform_point(Vec3 local) const {
    refresh();
    return world_position_ + world_rotation_.rotate(scale(world_scale_, local));
  }
  Vec3 inverse_transform_point(Vec3 world) const;  // world to local space of this object
  Vec3 transform_direction(Vec3 local) const { return rotation().rotate(local); }
  Vec3 inverse_transform_direction(Vec3 world) const { return rotation().inverse().rotate(world); }

  // Moves on whenever the world values may have changed (this object's or an ancestor's local values, or
  // its parent): equal readings mean an unchanged world pose and parent chain.
  std::uint32_t world_version() const {
    refresh();
    return version_;
  }

 private:
  friend class Object;

  const Transform* parent() const;
  void refresh() const {
    if (dirty_) recompute();
  }
  void recompute() const;
  // Marks this subtree's world values stale. A stale object's descendants are all stale already.
  void invalidate();

  Object* owner_;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_{1, 1, 1};
  // World values, worked out when read after a change.
  mutable Vec3 world_position_{};
  mutable Quat world_rotation_{};
  mutable Vec3 world_scale_{1, 1, 1};
  mutable bool dirty_ = true;
  std::uint32_t version_ = 0;
};

}  // namespace bl
