#pragma once
// Registration of the physics components and the per-world physics step.

namespace bl {

class TypeRegistry;
class World;

// "RigidBody" (mass, linearDamping, angularDamping, isKinematic, isStatic), "BoxCollider" (isTrigger,
// center, size), "CircleCollider" (isTrigger, center, radius), "PolygonCollider" (isTrigger, center, points).
void register_physics_types(TypeRegistry& registry);

// Adds the physics step (SystemPhase::PhysicsStep) with a physics world of its own. Idempotent per World.
void install_physics(World& world);

}  // namespace bl
