/*
 * Works out world position, rotation and scale from the local values up the parent chain, and only
 * when they are read. A change marks the object and its descendants stale through invalidate; the
 * next read calls recompute. Both rely on one rule, that everything below a stale object is stale:
 * recompute stops climbing at the first clean ancestor, and invalidate skips a branch that is
 * already stale.
 */
#include "platform/core/transform.h"

#include <vector>

#include "platform/core/object.h"

namespace bl {

const Transform* Transform::parent() const {
  Object* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::recompute() const {
  // Stale ancestors first, top down, without recursing: a clean object has clean ancestors.
  thread_local std::vector<const Transform*> chain;
  std::size_t base = chain.size();  // re-entry safe
  for (const Transform* t = this; t && t->dirty_; t = t->parent()) chain.push_back(t);
  while (chain.size() > base) {
    const Transform* t = chain.back();
    chain.pop_back();
    const Transform* p = t->parent();
    if (p) {
      // With the parent at (10, 0, 0), unrotated and scaled by 2, a local position of (1, 0, 0)
      // lands at (12, 0, 0).
      t->world_position_ =
          p->world_position_ + p->world_rotation_.rotate(scale(p->world_scale_, t->local_position_));
      t->world_rotation_ = (p->world_rotation_ * t->local_rotation_).normalized();
      t->world_scale_ = scale(p->world_scale_, t->local_scale_);
    } else {
      t->world_position_ = t->local_position_;
      t->world_rotation_ = t->local_rotation_;
      t->world_scale_ = t->local_scale_;
    }
    t->dirty_ = false;
  }
}

void Transform::invalidate() {
  if (dirty_) return;
  thread_local std::vector<Transform*> stack;
  std::size_t base = stack.size();
  dirty_ = true;
  ++version_;
  stack.push_back(this);
  while (stack.size() > base) {
    Transform* t = stack.back();
    stack.pop_back();
    for (const auto& ch : t->owner_->children()) {
      Transform& c = ch->transform();
      if (c.dirty_) continue;
      c.dirty_ = true;
      ++c.version_;
      stack.push_back(&c);
    }
  }
}

void Transform::set_position(Vec3 world) {
  const Transform* p = parent();
  local_position_ = p ? p->inverse_transform_point(world) : world;
  invalidate();
}

void Transform::set_rotation(Quat world) {
  const Transform* p = parent();
  local_rotation_ = p ? (p->rotation().inverse() * world).normalized() : world.normalized();
  invalidate();
}

// Undoes transform_point in reverse order: offset, rotation, then scale. An axis whose world scale
// is 0 gives 0 instead of a division by zero.
Vec3 Transform::inverse_transform_point(Vec3 world) const {
  refresh();
  Vec3 s = world_scale_;
  Vec3 v = world_rotation_.inverse().rotate(world - world_position_);
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

}  // namespace bl
