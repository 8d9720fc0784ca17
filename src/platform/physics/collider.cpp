/*
 * Puts a collider into its world's physics scene on enable and takes it out on disable or
 * destruction; the body it belongs to is looked up afresh at each call, not stored.
 */
#include "platform/physics/collider.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigid_body.h"

namespace bl {

using physics_detail::Scene;

Collider::~Collider() {
  if (scene_) scene_->remove_collider(*this);
}

void Collider::on_enable() {
  if (!has_world()) return;
  if (Scene* s = Scene::of(world())) s->add_collider(*this);
}

void Collider::on_disable() {
  if (scene_) scene_->remove_collider(*this);
}

// Objects and bodies pending destruction are passed over, but the climb goes on: with a dying body
// on the parent, an enabled one on the grandparent is returned.
RigidBody* Collider::attached_body() const {
  for (const Object* o = &object(); o; o = o->parent()) {
    if (o->destroy_pending()) continue;
    for (const auto& c : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(c.get());
          rb && rb->is_active_and_enabled() && !rb->destroy_pending())
        return rb;
  }
  return nullptr;
}

}  // namespace bl
