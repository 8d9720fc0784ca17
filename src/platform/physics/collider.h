#pragma once
// Colliders: each on its own object with its own tag. A collider belongs to the nearest enabled RigidBody
// at or above its object; with none it is static. Sizes take the lossy scale's x and z.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_types.h"

namespace bl {

class RigidBody;

namespace physics_detail {
struct ColliderRec;
class Scene;
}  // namespace physics_detail

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // local offset (x, z used)

  ~Collider() override;

  // Nearest enabled RigidBody at or above the collider's object; nullptr: a static collider.
  RigidBody* attached_body() const;

  void on_enable() override;
  void on_disable() override;

 private:
  friend class physics_detail::Scene;

  physics_detail::Scene* scene_ = nullptr;
  physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // x and z used (y ignored)
};

class CircleCollider : public Collider {
 public:
  float radius = 0.5f;
};

class PolygonCollider : public Collider {
 public:
  std::vector<Vec3> points;  // local x, z; convex, 3..8 points
};

}  // namespace bl
