// Box2D as the components and objects say: bodies made, typed, weighed and placed or driven before each
// step, fixtures built from the colliders' outlines; after it, the bodies' poses written back.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include <box2d/b2_world.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigid_body.h"

namespace bl::physics_detail {

namespace {

// A driven body this close to its target after a step is there (metres squared, radians).
constexpr float kAtTargetSquared = 1e-10f;
constexpr float kAtTargetAngle = 1e-6f;
// Within this of the origin a float keeps 0.03 mm, so an outline taken at two poses of an upright body
// differs by rounding (a few such steps) well below same_outline's 0.1 mm.
constexpr float kUprightRange = 500.0f;
// A kinematic body the game moved further than this in one step was placed, not driven.
constexpr float kTeleportDistance = 2.0f;
constexpr float kTeleportYaw = 30.0f;

std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

bool near_origin(const Transform& t) {
  const Vec3 p = t.position();
  return std::fabs(p.x) < kUprightRange && std::fabs(p.z) < kUprightRange;
}

// The body's object stands upright (turned about the vertical only) near enough the origin; `scale` is its
// world scale, bit for bit.
bool upright(const Transform& t, std::array<std::uint32_t, 3>& scale) {
  const Quat q = t.rotation();
  const Vec3 s = t.lossy_scale();
  scale = {bits(s.x), bits(s.y), bits(s.z)};
  return q.x == 0 && q.z == 0 && near_origin(t);
}

// The local position, rotation and scale of the objects from the collider's up to its body's (not that
// one), bit for bit: with the body's world scale, what places the collider in the body's frame.
void take_locals(const std::vector<const Object*>& chain, std::vector<std::uint32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const Transform& t = chain[i]->transform();
    const Vec3 p = t.local_position(), s = t.local_scale();
    const Quat q = t.local_rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}) out.push_back(bits(f));
  }
}

bool same_locals(const std::vector<const Object*>& chain, const std::vector<std::uint32_t>& was) {
  if (was.size() != 10 * (chain.size() - 1)) return false;
  std::size_t k = 0;
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const Transform& t = chain[i]->transform();
    const Vec3 p = t.local_position(), s = t.local_scale();
    const Quat q = t.local_rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z})
      if (bits(f) != was[k++]) return false;
  }
  return true;
}

void take_chain(const Object& from, const RigidBody* body, std::vector<const Object*>& chain) {
  chain.clear();
  for (const Object* o = &from; o; o = o->parent()) {
    chain.push_back(o);
    if (body && o == &body->object()) break;
  }
}

bool same_chain(const Object& from, const RigidBody* body, const std::vector<const Object*>& chain) {
  const Object* o = &from;
  for (const Object* was : chain) {
    if (o != was) return false;
    o = o->parent();
  }
  return body || !o;  // to the root: nothing put above it
}

b2BodyType wanted_type(const RigidBody& rb) {
  if (rb.isStatic) return b2_staticBody;
  return rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
}

}  // namespace

// --- bodies ------------------------------------------------------------------------------------------

// Made at the first step after the component came up, so fields set right after add_component count.
void Scene::create_body(BodyRec& rec) {
  RigidBody& rb = *rec.comp;
  Pose p = pose_of(rb.object());
  b2BodyDef def;
  def.type = wanted_type(rb);
  def.position = to_b2(p);
  def.angle = angle_of(p);
  def.linearDamping = rb.linearDamping;
  def.angularDamping = rb.angularDamping;
  def.allowSleep = false;
  if (def.type != b2_staticBody) {
    def.linearVelocity = b2Vec2(rb.pending_velocity_.x, rb.pending_velocity_.z);
    def.angularVelocity = -rb.pending_angular_ * kDegToRad;
  }
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
  rec.body = b2_->CreateBody(&def);
  rec.seen = p;
  rec.seen_known = true;
  rec.seen_version = rb.object().transform().world_version();
  if (def.type == b2_kinematicBody) {
    rec.user_vx = def.linearVelocity.x;
    rec.user_vz = def.linearVelocity.y;
    rec.user_angular = def.angularVelocity;
  }
  if (def.type == b2_dynamicBody) {
    rec.body->ApplyForceToCenter({rb.pending_force_.x, rb.pending_force_.z}, true);
    rec.body->ApplyTorque(-rb.pending_torque_, true);
  }
  rb.pending_velocity_ = {};
  rb.pending_angular_ = 0;
  rb.pending_force_ = {};
  rb.pending_torque_ = 0;
}

void Scene::apply_type(BodyRec& rec) {
  b2BodyType want = wanted_type(*rec.comp);
  b2Body* b = rec.body;
  if (!b || b->GetType() == want) return;
  // Box2D drops the body's contacts here; the pairs are tracked on our side, so none ends.
  b->SetType(want);
  contacts_.body_retyped();
  if (want == b2_kinematicBody) {
    b->SetLinearVelocity({0, 0});
    b->SetAngularVelocity(0);
    rec.user_vx = rec.user_vz = rec.user_angular = 0;
  }
  rec.mass_dirty = true;
  apply_mass(rec);
}

void Scene::apply_mass(BodyRec& rec) {
  RigidBody& rb = *rec.comp;
  b2Body* b = rec.body;
  if (!b) return;
  rec.mass_dirty = false;
  rec.applied_mass = rb.mass;
  if (b->GetType() != b2_dynamicBody) return;
  // The shapes place the centre of mass and the spread of inertia; the mass is the component's.
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  float m = std::max(rb.mass, 1e-4f);
  if (md.mass > 0) {
    float r2 = b2Dot(md.center, md.center);
    float centre_inertia = (md.I - md.mass * r2) * (m / md.mass);
    md.I = centre_inertia + m * r2;
  } else {
    md.center.SetZero();
    md.I = 0.5f * m;  // a unit disc
  }
  md.mass = m;
  b->SetMassData(&md);
}

void Scene::sync_bodies() {
  float dt = fixed_dt();
  for (auto& recp : bodies_) {
    BodyRec& rec = *recp;
    RigidBody& rb = *rec.comp;
    if (!rec.body) create_body(rec);
    b2Body* b = rec.body;
    apply_type(rec);
    b->SetLinearDamping(rb.linearDamping);
    b->SetAngularDamping(rb.angularDamping);
    rec.snap = rec.write_target = false;

    const Transform& t = rb.object().transform();
    bool drive = false;  // reach rec.target by velocity during this step
    if (rec.has_move) {
      rec.has_move = false;
      rec.target = rec.move;
      rec.write_target = true;
      drive = b->GetType() == b2_kinematicBody;
      if (!drive) {  // a dynamic or static body is placed
        put_pose(rb.object(), rec.move);
        Pose now = pose_of(rb.object());
        b->SetTransform(to_b2(now), angle_of(now));
        if (b->GetType() == b2_staticBody) contacts_.static_body_moved();
        rec.seen = now;
        rec.seen_known = true;
        rec.seen_version = t.world_version();
        rec.write_target = false;
      }
    } else if (const std::uint32_t version = t.world_version();
               !rec.seen_known || version != rec.seen_version) {
      Pose now = pose_of(rb.object());
      if (!close(now, rec.seen)) {
        Pose was = pose_of(*b);
        bool jump = std::hypot(now.x - was.x, now.z - was.z) > kTeleportDistance ||
                    std::fabs(wrap180(now.yaw - was.yaw)) > kTeleportYaw;
        if (b->GetType() == b2_kinematicBody && !jump) {
          rec.target = now;  // and `seen` after the step
          drive = true;
        } else {
          b->SetTransform(to_b2(now), angle_of(now));
          if (b->GetType() == b2_staticBody) contacts_.static_body_moved();
          rec.seen = now;
        }
      }
      rec.seen_known = true;
      rec.seen_version = version;
    }
    if (b->GetType() != b2_kinematicBody) continue;
    if (drive) {
      b2Vec2 p = b->GetPosition();
      float a = b->GetAngle();
      rec.target_angle = a + wrap_pi(angle_of(rec.target) - a);
      b->SetLinearVelocity({(rec.target.x - p.x) / dt, (rec.target.z - p.y) / dt});
      b->SetAngularVelocity((rec.target_angle - a) / dt);
      rec.snap = true;
    } else {
      b->SetLinearVelocity({rec.user_vx, rec.user_vz});
      b->SetAngularVelocity(rec.user_angular);
    }
  }
}

void Scene::after_step() {
  // Parents first, so a child's pose is written after its parent moved it. The order holds while no body
  // comes or goes and no object changes its parent.
  std::vector<std::pair<int, BodyRec*>>& order = write_order_;
  if (write_order_key_ != std::pair{body_epoch_, world_.tree_version()}) {
    write_order_key_ = {body_epoch_, world_.tree_version()};
    order.clear();
    for (auto& b : bodies_) {
      int depth = 0;
      for (const Object* o = b->comp->object().parent(); o; o = o->parent()) ++depth;
      order.emplace_back(depth, b.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  for (auto& [depth, rec] : order) {
    b2Body* b = rec->body;
    Object& o = rec->comp->object();
    if (rec->snap) {
      // The step has moved a driven body by velocity to its target, to within rounding; putting it
      // there once more would take its fixtures out of the broad phase and back in. Only a body that
      // was held back (it hit something solid) is put in place.
      const b2Vec2 at = b->GetPosition();
      const float dx = at.x - rec->target.x, dz = at.y - rec->target.z;
      if (dx * dx + dz * dz > kAtTargetSquared ||
          std::fabs(b->GetAngle() - rec->target_angle) > kAtTargetAngle)
        b->SetTransform(to_b2(rec->target), rec->target_angle);
      // Not the object's pose: a parent written above may have carried it on, which the next step must see.
      rec->seen = rec->target;
      if (rec->write_target) {
        put_pose(o, rec->target);
        rec->seen_known = false;  // put there to within rounding: the next step reads it
      }
    } else if (Pose p = pose_of(*b); !close(p, rec->before)) {
      put_pose(o, p);
      rec->seen = pose_of(o);
      rec->seen_known = true;
      rec->seen_version = o.transform().world_version();
    }
  }
  // A body written back carries its colliders along, which leaves their outlines in its frame as they
  // were: what this step's sync saw holds for the versions the writes left. Most colliders are on no
  // body; those on one are listed.
  if (hosted_stale_) {
    hosted_.clear();
    for (auto& c : colliders_)
      if (c->host) hosted_.push_back(c.get());
    hosted_stale_ = false;
  }
  for (ColliderRec* recp : hosted_) {
    ColliderRec& rec = *recp;
    if (!rec.synced) continue;
    rec.own_version = rec.comp->object().transform().world_version();
    rec.frame_version = rec.host->comp->object().transform().world_version();
  }
}

// --- fixtures ----------------------------------------------------------------------------------------

// A proxy keeps its id while its fixture lives: moves and type switches keep it.
std::int32_t Scene::find_proxy(b2Fixture* fixture) {
  const b2BroadPhase& bp = b2_->GetContactManager().m_broadPhase;
  hits_.clear();
  ProxyQuery query{&hits_};
  bp.Query(&query, fixture->GetAABB(0));
  for (std::int32_t id : hits_)
    if (proxy_of(bp, id).fixture == fixture) return id;
  return -1;
}

void Scene::build_fixture(ColliderRec& rec, BodyRec* host) {
  const Collider& c = *rec.comp;
  b2Body* target = host ? host->body : rec.own_static;
  b2CircleShape circle;
  b2PolygonShape polygon;
  const b2Shape* shape = box2d_shape(rec.built, circle, polygon);
  if (!shape) {
    if (!rec.warned)
      log::warning("{}: collider has no usable shape (3 to 8 points, non-zero size)", c.object().path());
    rec.warned = true;
    return;
  }
  b2FixtureDef def;
  def.shape = shape;
  def.density = 1;
  def.friction = 0.3f;
  def.isSensor = c.isTrigger;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
  rec.fixture = target->CreateFixture(&def);
  rec.proxy = find_proxy(rec.fixture);
  contacts_.add_fixture(rec);
  if (host) host->mass_dirty = true;
}

void Scene::drop_fixture(ColliderRec& rec) {
  if (!rec.fixture) return;
  contacts_.forget_fixture(rec);
  rec.fixture->GetBody()->DestroyFixture(rec.fixture);
  rec.fixture = nullptr;
  rec.proxy = -1;
  if (rec.host) rec.host->mass_dirty = true;
}

void Scene::sync_colliders() {
  Outline& shape = outline_;
  // Most colliders are found unchanged, and what it takes to tell is a few reads of memory that lies
  // apart: the record, its component, its object's transform. Asking for them a few colliders ahead
  // lets those reads overlap.
  const std::size_t count = colliders_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 6 < count) __builtin_prefetch(colliders_[i + 6].get());
    if (i + 4 < count) __builtin_prefetch(colliders_[i + 4]->comp);
    if (i + 2 < count) {
      const Transform& ahead = colliders_[i + 2]->comp->object().transform();
      __builtin_prefetch(&ahead);
      __builtin_prefetch(reinterpret_cast<const char*>(&ahead) + 64);
    }
    ColliderRec& rec = *colliders_[i];
    Collider& c = *rec.comp;
    // The body a collider belongs to changes only with its parent chain or the set of bodies.
    const Transform& own = c.object().transform();
    std::uint32_t own_version = own.world_version();
    // On its body's own object, with no body come or gone, the collider keeps that body however it moves.
    const bool on_host_object = rec.synced && rec.host && &rec.host->comp->object() == &c.object();
    if (!rec.synced || rec.body_epoch != body_epoch_ ||
        (own_version != rec.own_version && !on_host_object && !same_chain(c.object(), rec.body, rec.chain))) {
      rec.body = c.attached_body();
      rec.body_epoch = body_epoch_;
      take_chain(c.object(), rec.body, rec.chain);
    }
    RigidBody* rb = rec.body;
    BodyRec* host = rb && rb->scene_ == this ? rb->rec_ : nullptr;
    const Object& frame_object = host ? host->comp->object() : c.object();
    std::uint32_t frame_version = frame_object.transform().world_version();
    // Same body, same poses, same fields: the outline and pose would come out as last time.
    if (rec.synced && host == rec.host && c.isTrigger == rec.built_trigger &&
        own_version == rec.own_version && frame_version == rec.frame_version &&
        rec.fields.matches(c, rec.kind))
      continue;
    std::array<std::uint32_t, 3> scale{};
    const bool standing = host && !rec.chain.empty() && rec.chain.back() == &frame_object &&
                          upright(frame_object.transform(), scale) && near_origin(own);
    // An upright body moved or turned on the ground, carrying its parts as they were: the outline in its
    // frame is the one built.
    if (standing && rec.built_upright && host == rec.host && scale == rec.built_scale &&
        c.isTrigger == rec.built_trigger && rec.fields.matches(c, rec.kind) &&
        same_locals(rec.chain, rec.built_locals)) {
      rec.own_version = own_version;
      rec.frame_version = frame_version;
      continue;
    }
    Pose frame = pose_of(frame_object);
    outline_of(c, rec.kind, frame, shape);
    bool rebuild = host != rec.host || c.isTrigger != rec.built_trigger || !same_outline(shape, rec.built);
    if (rebuild) {
      rec.built_upright = standing;
      rec.built_scale = scale;
      if (standing) take_locals(rec.chain, rec.built_locals);
      drop_fixture(rec);
      if (host && rec.own_static) {
        b2_->DestroyBody(rec.own_static);
        rec.own_static = nullptr;
      }
      if (!host && !rec.own_static) {
        b2BodyDef def;
        def.position = to_b2(frame);
        def.angle = angle_of(frame);
        rec.own_static = b2_->CreateBody(&def);
        rec.static_pose = frame;
      }
      if (rec.host != host) hosted_stale_ = true;
      rec.host = host;
      rec.built = shape;
      rec.built_trigger = c.isTrigger;
      build_fixture(rec, host);
    }
    if (!host && !close(frame, rec.static_pose)) {
      rec.own_static->SetTransform(to_b2(frame), angle_of(frame));
      contacts_.static_body_moved();
      rec.static_pose = frame;
    }
    rec.synced = true;
    rec.own_version = own_version;
    rec.frame_version = frame_version;
    rec.fields.take(c, rec.kind);
  }
  for (auto& b : bodies_)
    if (b->mass_dirty || b->applied_mass != b->comp->mass) apply_mass(*b);
}

}  // namespace bl::physics_detail
