#pragma once
// Internal: the per-world physics scene behind RigidBody and Collider. Not for game code.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/world_state.h"

class b2World;
class b2Body;
class b2Fixture;
class b2ContactListener;

namespace bl {

class World;
class Object;
class Component;
class RigidBody;
class Collider;

namespace physics_detail {

// A pose in the ground plane: world x, z and yaw in degrees.
struct Pose {
  float x = 0, z = 0, yaw = 0;
};

struct BodyRec {
  RigidBody* comp = nullptr;
  b2Body* body = nullptr;
  Pose seen;    // the object's pose as physics last left it
  Pose before;  // the body's pose going into the step
  float applied_mass = -1;
  bool mass_dirty = true;
  bool has_move = false;  // a move_to waits for the next step
  Pose move;
  bool snap = false;          // kinematic: reach `target` exactly at the end of the step
  bool write_target = false;  // and put the object there (move_to), not only the body
  Pose target;
  float target_angle = 0;                            // Box2D radians, continuous with the body's angle
  float user_vx = 0, user_vz = 0, user_angular = 0;  // kinematic: what the game set, in Box2D terms
};

enum class ShapeKind : std::uint8_t { Box, Circle, Polygon, None };

struct ColliderRec {
  Collider* comp = nullptr;
  ShapeKind kind = ShapeKind::None;
  std::uint32_t id = 0;     // creation order: pairs and dispatch follow it
  BodyRec* host = nullptr;  // the attached body; nullptr: static, on `own_static`
  b2Body* own_static = nullptr;
  b2Fixture* fixture = nullptr;
  std::int32_t proxy = -1;  // the fixture's broad-phase proxy
  Pose static_pose;
  // The shape last built, in the host body's frame, to tell when it must be rebuilt.
  std::vector<float> built;
  bool built_trigger = false;
  bool warned = false;
  // What the last sync worked from. While all of it reads the same, a sync would change nothing.
  bool synced = false;
  RigidBody* body = nullptr;  // attached_body() as of body_epoch
  std::uint64_t body_epoch = 0;
  std::uint32_t own_version = 0;    // of the collider's object
  std::uint32_t frame_version = 0;  // of the host's object (the collider's own when static)
  // The shape's own fields, bit for bit: centre x, z and size x, z or radius; a polygon's points' x, z.
  std::array<std::uint32_t, 4> fields{};
  std::vector<std::uint32_t> point_fields;
};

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
  // Box2D's pre-solve: the closing velocity of each touching pair, before the solver takes it away.
  void note_closing_velocity(std::uint64_t key, Vec3 velocity) { closing_[key] = velocity; }

 private:
  struct Pair {
    std::uint32_t a = 0, b = 0;                // collider ids, a < b
    ColliderRec* rec[2] = {nullptr, nullptr};  // valid while the pair is alive
    bool trigger = false;
    bool dead = false;
    bool announced = false;  // its enter went out (or is going out) to the hooks
    bool seen = false;       // found again this step
    Handle<Component> col[2];
    Handle<Object> obj[2];
    Vec3 point, normal, relative_velocity;  // normal towards side a; velocity of a minus b
  };
  enum class Phase { Enter, Stay, Exit };
  struct Event {
    Phase phase;
    bool trigger;
    std::size_t pair;  // index into pairs_, or npos for exits of removed colliders
    Handle<Component> col[2];
    Handle<Object> obj[2];
    Handle<Object> body_obj[2];
    Vec3 point, normal, relative_velocity;
  };
  struct Found {
    std::uint64_t key;
    ColliderRec* rec[2];
    bool trigger;
    bool has_info = false;
    Vec3 point, normal, relative_velocity;
  };

  void remove_doomed();
  void create_body(BodyRec& rec);
  void sync_bodies();
  void sync_colliders();
  void apply_mass(BodyRec& rec);
  void build_fixture(ColliderRec& rec, BodyRec* host);
  std::int32_t find_proxy(b2Fixture* fixture);
  void drop_fixture(ColliderRec& rec);
  void after_step();
  void find_overlaps();
  void test_pair(ColliderRec* a, ColliderRec* b);
  void diff_pairs();
  void dispatch();
  void end_pairs_of(const ColliderRec& rec);
  Event make_event(Phase phase, const Pair& p, std::size_t index) const;
  static Handle<Object> body_object_of(const ColliderRec* rec);
  void deliver(const Event& e, int side);

  World& world_;
  int system_ = 0;
  std::unique_ptr<b2World> b2_;
  std::unique_ptr<b2ContactListener> listener_;
  std::unordered_map<std::uint64_t, Vec3> closing_;
  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<std::unique_ptr<ColliderRec>> colliders_;  // in id order
  std::uint32_t next_id_ = 1;
  std::uint64_t body_epoch_ = 1;  // moves on whenever a body comes or goes
  std::uint64_t destroys_seen_ = ~std::uint64_t{0};

  std::vector<Pair> pairs_;  // creation order
  std::unordered_map<std::uint64_t, std::size_t> pair_index_;
  std::vector<Found> found_;
  std::unordered_map<std::uint64_t, std::size_t> found_index_;
  std::vector<Event> events_;
  std::vector<Event> pending_exits_;  // of colliders removed between steps
  bool dispatching_ = false;
  std::vector<Handle<Component>> recipients_;
  std::vector<std::int32_t> hits_;  // broad-phase proxies
  std::vector<float> outline_;
};

}  // namespace physics_detail
}  // namespace bl
