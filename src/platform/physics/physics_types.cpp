/*
 * Describes the rigid body and the three collider components to the type registry, tying each
 * field's text name to its C++ member, with lower limits on some. The colliders share one helper
 * for the fields they inherit.
 */
#include "platform/physics/physics_types.h"

#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace bl {

namespace {

// Hands the builder back so the caller can go on chaining the fields of its own type.
template <typename T>
TypeBuilder<T> collider_fields(TypeBuilder<T> b) {
  b.field("isTrigger", member_of<T>(&Collider::isTrigger)).field("center", member_of<T>(&Collider::center));
  return b;
}

}  // namespace

void register_physics_types(TypeRegistry& registry) {
  registry.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .above(0)
      .field("linearDamping", &RigidBody::linearDamping)
      .field("angularDamping", &RigidBody::angularDamping)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("isStatic", &RigidBody::isStatic);
  collider_fields(registry.add<BoxCollider>("BoxCollider")).field("size", &BoxCollider::size).at_least(0);
  collider_fields(registry.add<CircleCollider>("CircleCollider"))
      .field("radius", &CircleCollider::radius)
      .at_least(0);
  collider_fields(registry.add<PolygonCollider>("PolygonCollider")).field("points", &PolygonCollider::points);
}

}  // namespace bl
