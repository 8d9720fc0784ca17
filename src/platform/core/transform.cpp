#include "platform/core/transform.h"

#include "platform/core/object.h"

namespace bl {

const Transform* Transform::parent() const {
  Object* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transform_point(local_position_) : local_position_;
}

void Transform::set_position(Vec3 world) {
  const Transform* p = parent();
  local_position_ = p ? p->inverse_transform_point(world) : world;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? (p->rotation() * local_rotation_).normalized() : local_rotation_;
}

void Transform::set_rotation(Quat world) {
  const Transform* p = parent();
  local_rotation_ = p ? (p->rotation().inverse() * world).normalized() : world.normalized();
}

Vec3 Transform::lossy_scale() const {
  const Transform* p = parent();
  return p ? scale(p->lossy_scale(), local_scale_) : local_scale_;
}

Vec3 Transform::transform_point(Vec3 local) const {
  return position() + rotation().rotate(scale(lossy_scale(), local));
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
  Vec3 s = lossy_scale();
  Vec3 v = rotation().inverse().rotate(world - position());
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

}  // namespace bl
