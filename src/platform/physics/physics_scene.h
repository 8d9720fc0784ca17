#pragma once
// Internal: the per-world physics scene behind RigidBody and Collider. Not for game code.
//
// physics_scene.cpp registers the components and runs the step; box2d_sync.cpp keeps Box2D's bodies and
// fixtures as the objects and components say and writes the bodies' poses back; contacts.cpp pairs the
// colliders and tells the components; rigid_body.cpp and collider.cpp are the components' own methods.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/world_state.h"
#include "platform/physics/contacts.h"
#include "platform/physics/records.h"

class b2World;
class b2Fixture;

namespace bl {

class World;
class RigidBody;
class Collider;

namespace physics_detail {

// The world's state for physics: made by install_physics, and gone with the world.
class Scene : public WorldState {
 public:
  explicit Scene(World& world);
  ~Scene() override;

  static Scene* of(World& world);
  static void install(World& world);

  void add_body(RigidBody& body);
  void remove_body(RigidBody& body);
  void add_collider(Collider& collider);
  void remove_collider(Collider& collider);
  void apply_type(BodyRec& rec);
  float fixed_dt() const;

  void step();
  // The Box2D world itself, read-only: for the benchmark that steps a plain copy of it.
  const b2World& box2d() const { return *b2_; }

 private:
  void remove_doomed();
  // Box2D from the components and objects (box2d_sync.cpp).
  void create_body(BodyRec& rec);
  void sync_bodies();
  void sync_colliders();
  void apply_mass(BodyRec& rec);
  void build_fixture(ColliderRec& rec, BodyRec* host);
  std::int32_t find_proxy(b2Fixture* fixture);
  void drop_fixture(ColliderRec& rec);
  // And the objects from Box2D.
  void after_step();

  World& world_;
  int system_ = 0;
  std::unique_ptr<b2World> b2_;
  ContactTracker contacts_;
  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<std::unique_ptr<ColliderRec>> colliders_;  // in id order
  std::uint32_t next_id_ = 1;
  std::uint64_t body_epoch_ = 1;  // moves on whenever a body comes or goes
  std::uint64_t destroys_seen_ = ~std::uint64_t{0};
  std::vector<std::int32_t> hits_;                     // broad-phase proxies
  std::vector<std::pair<int, BodyRec*>> write_order_;  // after_step's, parents first
  std::vector<ColliderRec*> hosted_;                   // the colliders on a body, unless stale
  bool hosted_stale_ = true;
  std::pair<std::uint64_t, std::uint64_t> write_order_key_{0, 0};  // the body epoch and tree it was taken at
  Outline outline_;
};

}  // namespace physics_detail
}  // namespace bl
