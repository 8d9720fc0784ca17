#pragma once
// Internal: what the physics scene keeps for each registered RigidBody and Collider.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_broad_phase.h>
#include <box2d/b2_fixture.h>

#include "platform/core/object.h"
#include "platform/physics/pose.h"
#include "platform/physics/shape.h"

namespace bl {

class RigidBody;
class Collider;

namespace physics_detail {

struct BodyRec {
  RigidBody* comp = nullptr;
  b2Body* body = nullptr;
  Pose seen;  // the object's pose as physics last left it
  // While the object's world version reads `seen_version`, its pose is close to `seen`: nothing has moved
  // it since it was last read, so it need not be read again.
  bool seen_known = false;
  std::uint32_t seen_version = 0;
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
  Outline built;
  bool built_trigger = false;
  bool warned = false;
  // What the last sync worked from. While all of it reads the same, a sync would change nothing.
  bool synced = false;
  RigidBody* body = nullptr;  // attached_body() as of body_epoch
  // The objects attached_body() walked: the collider's, up to the body's or to the root. With the same
  // chain and no body come or gone, it would find the same body again.
  std::vector<const Object*> chain;
  std::uint64_t body_epoch = 0;
  // Of the collider's object and of the host's (the collider's own when static), as the last sync saw them
  // or as physics left them after the step: writing a body's pose back carries the body and its colliders
  // alike, which leaves the outline in the body's frame as it was.
  std::uint32_t own_version = 0;
  std::uint32_t frame_version = 0;
  ShapeFields fields;
  // Built while the host's object stood upright (turned about the vertical only), at this world scale,
  // with these locals between it and the collider, near enough the origin that rounding stays far below
  // the rebuild tolerance: while all that holds, moving and turning the host on the ground leave the
  // outline as built.
  bool built_upright = false;
  std::array<std::uint32_t, 3> built_scale{};
  std::vector<std::uint32_t> built_locals;
};

inline bool doomed(const Component& c) {
  return c.destroy_pending() || c.object().destroy_pending();
}

// On a dynamic or kinematic body.
inline bool moving(const ColliderRec* rec) {
  return rec->host && rec->host->body->GetType() != b2_staticBody;
}

// A pair of colliders by their ids, whichever comes first.
inline std::uint64_t key_of(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

inline ColliderRec* fixture_rec(b2Fixture* f) {
  return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
}

// Collects broad-phase proxies, as b2World::QueryAABB visits them, with their AABBs at hand.
struct ProxyQuery {
  std::vector<std::int32_t>* hits;
  bool QueryCallback(int32 proxy) {
    hits->push_back(proxy);
    return true;
  }
};

inline const b2FixtureProxy& proxy_of(const b2BroadPhase& bp, std::int32_t id) {
  return *static_cast<const b2FixtureProxy*>(bp.GetUserData(id));
}

}  // namespace physics_detail
}  // namespace bl
