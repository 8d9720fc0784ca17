#include "platform/physics/physics_scene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include <box2d/box2d.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace bl {
namespace physics_detail {

namespace {

constexpr std::size_t kNoPair = std::numeric_limits<std::size_t>::max();
// A driven body this close to its target after a step is there (metres squared, radians).
constexpr float kAtTargetSquared = 1e-10f;
constexpr float kAtTargetAngle = 1e-6f;
// A kinematic body the game moved further than this in one step was placed, not driven.
constexpr float kTeleportDistance = 2.0f;
constexpr float kTeleportYaw = 30.0f;
constexpr float kPi = 3.14159265358979323846f;

float wrap180(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

float wrap_pi(float radians) {
  radians = std::fmod(radians, 2.0f * kPi);
  if (radians > kPi) radians -= 2.0f * kPi;
  if (radians < -kPi) radians += 2.0f * kPi;
  return radians;
}

bool doomed(const Component& c) {
  return c.destroy_pending() || c.object().destroy_pending();
}

Pose pose_of(const Object& o) {
  const Transform& t = o.transform();
  Vec3 p = t.position();
  Vec3 f = t.forward();
  float yaw;
  if (f.x * f.x + f.z * f.z > 0.01f) {
    yaw = std::atan2(f.x, f.z) * kRadToDeg;
  } else {  // looking straight up or down: the right axis still tells the heading
    Vec3 r = t.right();
    yaw = std::atan2(-r.z, r.x) * kRadToDeg;
  }
  return {p.x, p.z, yaw};
}

bool close(const Pose& a, const Pose& b) {
  float tol = 1e-4f + 1e-6f * (std::fabs(a.x) + std::fabs(a.z));
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.z - b.z) <= tol &&
         std::fabs(wrap180(a.yaw - b.yaw)) <= 1e-3f;
}

// Keeps the object's height, pitch and roll; sets its ground position and heading.
void put_pose(Object& o, const Pose& p) {
  Transform& t = o.transform();
  Vec3 cur = t.position();
  t.set_position({p.x, cur.y, p.z});
  float turn = wrap180(p.yaw - pose_of(o).yaw);
  if (std::fabs(turn) > 1e-5f) t.set_rotation(Quat::axis_angle({0, 1, 0}, turn) * t.rotation());
}

b2Vec2 to_b2(const Pose& p) {
  return {p.x, p.z};
}
float angle_of(const Pose& p) {
  return -p.yaw * kDegToRad;
}

Pose pose_of(const b2Body& b) {
  b2Vec2 p = b.GetPosition();
  return {p.x, p.y, -b.GetAngle() * kRadToDeg};
}

b2BodyType wanted_type(const RigidBody& rb) {
  if (rb.isStatic) return b2_staticBody;
  return rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
}

bool moving(const ColliderRec* rec) {
  return rec->host && rec->host->body->GetType() != b2_staticBody;
}

std::uint64_t key_of(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

ColliderRec* fixture_rec(b2Fixture* f) {
  return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
}

ShapeKind kind_of(const Collider& c) {
  if (dynamic_cast<const CircleCollider*>(&c)) return ShapeKind::Circle;
  if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::Box;
  if (dynamic_cast<const PolygonCollider*>(&c)) return ShapeKind::Polygon;
  return ShapeKind::None;
}

std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

// The fields the outline is made from, besides the transforms, bit for bit: an unchanged field always
// reads as unchanged and a changed one never does.
std::array<std::uint32_t, 4> shape_fields(const Collider& c, ShapeKind kind) {
  std::array<std::uint32_t, 4> f{bits(c.center.x), bits(c.center.z), 0, 0};
  if (kind == ShapeKind::Circle) {
    f[2] = bits(static_cast<const CircleCollider&>(c).radius);
  } else if (kind == ShapeKind::Box) {
    const auto& box = static_cast<const BoxCollider&>(c);
    f[2] = bits(box.size.x);
    f[3] = bits(box.size.z);
  }
  return f;
}

bool same_points(const Collider& c, ShapeKind kind, const std::vector<std::uint32_t>& snapshot) {
  if (kind != ShapeKind::Polygon) return true;
  const auto& points = static_cast<const PolygonCollider&>(c).points;
  if (snapshot.size() != 2 * points.size()) return false;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (bits(points[i].x) != snapshot[2 * i] || bits(points[i].z) != snapshot[2 * i + 1]) return false;
  return true;
}

void snapshot_points(const Collider& c, ShapeKind kind, std::vector<std::uint32_t>& out) {
  out.clear();
  if (kind != ShapeKind::Polygon) return;
  for (const Vec3& p : static_cast<const PolygonCollider&>(c).points) {
    out.push_back(bits(p.x));
    out.push_back(bits(p.z));
  }
}

// The collider's outline in the host's frame: {0, cx, cy, r} for a circle, {1, n, x0, y0, ...} for a polygon.
void outline(const Collider& c, ShapeKind kind, const Pose& host, std::vector<float>& out) {
  out.clear();
  const Transform& t = c.object().transform();
  b2Transform hx(to_b2(host), b2Rot(angle_of(host)));
  auto put = [&](float lx, float lz) {
    Vec3 w = t.transform_point({lx + c.center.x, 0, lz + c.center.z});
    b2Vec2 v = b2MulT(hx, b2Vec2(w.x, w.z));
    out.push_back(v.x);
    out.push_back(v.y);
  };
  if (kind == ShapeKind::Circle) {
    const auto* circle = static_cast<const CircleCollider*>(&c);
    out.push_back(0);
    put(0, 0);
    Vec3 s = t.lossy_scale();
    out.push_back(circle->radius * std::max(std::fabs(s.x), std::fabs(s.z)));
  } else if (kind == ShapeKind::Box) {
    const auto* box = static_cast<const BoxCollider*>(&c);
    float hx2 = box->size.x * 0.5f, hz = box->size.z * 0.5f;
    out.push_back(1);
    out.push_back(4);
    put(-hx2, -hz);
    put(hx2, -hz);
    put(hx2, hz);
    put(-hx2, hz);
  } else if (kind == ShapeKind::Polygon) {
    const auto* poly = static_cast<const PolygonCollider*>(&c);
    out.push_back(1);
    out.push_back(static_cast<float>(poly->points.size()));
    for (const Vec3& p : poly->points) put(p.x, p.z);
  }
}

bool same_outline(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 1e-4f) return false;
  return true;
}

float cross2(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull with near points welded, so Box2D is never handed a polygon it would refuse.
std::vector<b2Vec2> hull_of(std::vector<b2Vec2> pts) {
  std::sort(pts.begin(), pts.end(),
            [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<b2Vec2> welded;
  for (b2Vec2 p : pts) {
    bool near =
        std::any_of(welded.begin(), welded.end(), [&](b2Vec2 q) { return b2DistanceSquared(p, q) < 1e-4f; });
    if (!near) welded.push_back(p);
  }
  if (welded.size() < 3) return {};
  std::vector<b2Vec2> h(2 * welded.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < welded.size(); ++i) {
    while (k >= 2 && cross2(h[k - 2], h[k - 1], welded[i]) <= 0) --k;
    h[k++] = welded[i];
  }
  for (std::size_t i = welded.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross2(h[k - 2], h[k - 1], welded[i]) <= 0) --k;
    h[k++] = welded[i];
  }
  h.resize(k - 1);
  float area = 0;
  for (std::size_t i = 1; i + 1 < h.size(); ++i) area += cross2(h[0], h[i], h[i + 1]);
  if (h.size() < 3 || area < 1e-5f) return {};
  return h;
}

// Collects broad-phase proxies, as b2World::QueryAABB visits them, with their AABBs at hand.
struct ProxyQuery {
  std::vector<std::int32_t>* hits;
  bool QueryCallback(int32 proxy) {
    hits->push_back(proxy);
    return true;
  }
};

const b2FixtureProxy& proxy_of(const b2BroadPhase& bp, std::int32_t id) {
  return *static_cast<const b2FixtureProxy*>(bp.GetUserData(id));
}

// Relative velocity at the contact point, side a (lower id) minus side b.
b2Vec2 relative_at(ColliderRec* a, ColliderRec* b, b2Vec2 point) {
  return a->fixture->GetBody()->GetLinearVelocityFromWorldPoint(point) -
         b->fixture->GetBody()->GetLinearVelocityFromWorldPoint(point);
}

b2Vec2 manifold_point(b2Contact* c, b2WorldManifold& wm) {
  c->GetWorldManifold(&wm);
  int n = std::max(1, c->GetManifold()->pointCount);
  b2Vec2 pt(0, 0);
  for (int i = 0; i < n; ++i) pt += wm.points[i];
  pt *= 1.0f / static_cast<float>(n);
  return pt;
}

class ClosingVelocity : public b2ContactListener {
 public:
  explicit ClosingVelocity(Scene& scene) : scene_(scene) {}
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    ColliderRec* a = fixture_rec(c->GetFixtureA());
    ColliderRec* b = fixture_rec(c->GetFixtureB());
    if (a->id > b->id) std::swap(a, b);
    b2WorldManifold wm;
    b2Vec2 v = relative_at(a, b, manifold_point(c, wm));
    scene_.note_closing_velocity(key_of(a->id, b->id), {v.x, 0, v.y});
  }

 private:
  Scene& scene_;
};

void register_live(Scene& scene, Object& o) {
  if (!o.active_self()) return;
  for (const auto& c : o.components()) {
    if (!c->is_active_and_enabled() || doomed(*c)) continue;
    if (auto* rb = dynamic_cast<RigidBody*>(c.get())) scene.add_body(*rb);
    if (auto* col = dynamic_cast<Collider*>(c.get())) scene.add_collider(*col);
  }
  for (const auto& ch : o.children()) register_live(scene, *ch);
}

}  // namespace

Scene::Scene(World& world)
    : world_(world),
      b2_(std::make_unique<b2World>(b2Vec2(0, 0))),
      listener_(std::make_unique<ClosingVelocity>(*this)) {
  b2_->SetAllowSleeping(false);
  b2_->SetContactListener(listener_.get());
  system_ = world_.add_system(SystemPhase::PhysicsStep, [this] { step(); });
}

Scene::~Scene() {
  world_.remove_system(system_);
  for (auto& b : bodies_) {
    b->comp->scene_ = nullptr;
    b->comp->rec_ = nullptr;
  }
  for (auto& c : colliders_) {
    c->comp->scene_ = nullptr;
    c->comp->rec_ = nullptr;
  }
}

Scene* Scene::of(World& world) {
  return world.find_state<Scene>();
}

void Scene::install(World& world) {
  if (of(world)) return;
  Scene& scene = world.state<Scene>();
  for (Object* root : world.roots()) register_live(scene, *root);
}

float Scene::fixed_dt() const {
  return world_.clock().fixed_delta_time();
}

// --- registration ------------------------------------------------------------------------------------

void Scene::add_body(RigidBody& rb) {
  if (rb.rec_) return;
  auto rec = std::make_unique<BodyRec>();
  rec->comp = &rb;
  rb.scene_ = this;
  rb.rec_ = rec.get();
  bodies_.push_back(std::move(rec));
  ++body_epoch_;
}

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

void Scene::remove_body(RigidBody& rb) {
  BodyRec* rec = rb.rec_;
  if (!rec) return;
  // Its colliders stay registered: they move to the next body up (or become static) at the next step.
  for (auto& c : colliders_)
    if (c->host == rec) {
      c->fixture = nullptr;  // destroyed with the body
      c->proxy = -1;
      c->host = nullptr;
      c->built.clear();
      c->synced = false;
    }
  if (rec->body) {
    b2Vec2 v = rec->body->GetLinearVelocity();
    rb.pending_velocity_ = {v.x, 0, v.y};
    rb.pending_angular_ = -rec->body->GetAngularVelocity() * kRadToDeg;
    b2_->DestroyBody(rec->body);
  }
  rb.scene_ = nullptr;
  rb.rec_ = nullptr;
  std::erase_if(bodies_, [&](const auto& b) { return b.get() == rec; });
  ++body_epoch_;
}

void Scene::add_collider(Collider& c) {
  if (c.rec_) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->kind = kind_of(c);
  rec->id = next_id_++;
  c.scene_ = this;
  c.rec_ = rec.get();
  colliders_.push_back(std::move(rec));  // ids only grow, so the list stays sorted by id
}

void Scene::remove_collider(Collider& c) {
  ColliderRec* rec = c.rec_;
  if (!rec) return;
  end_pairs_of(*rec);
  drop_fixture(*rec);
  if (rec->own_static) b2_->DestroyBody(rec->own_static);
  c.scene_ = nullptr;
  c.rec_ = nullptr;
  auto it = std::lower_bound(colliders_.begin(), colliders_.end(), rec->id,
                             [](const auto& r, std::uint32_t id) { return r->id < id; });
  colliders_.erase(it);
}

void Scene::drop_fixture(ColliderRec& rec) {
  if (!rec.fixture) return;
  rec.fixture->GetBody()->DestroyFixture(rec.fixture);
  rec.fixture = nullptr;
  rec.proxy = -1;
  if (rec.host) rec.host->mass_dirty = true;
}

// --- body state --------------------------------------------------------------------------------------

void Scene::apply_type(BodyRec& rec) {
  b2BodyType want = wanted_type(*rec.comp);
  b2Body* b = rec.body;
  if (!b || b->GetType() == want) return;
  // Box2D drops the body's contacts here; the pairs are tracked on our side, so none ends.
  b->SetType(want);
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

void Scene::remove_doomed() {
  // Only a destroy request dooms a registered component.
  if (world_.destroy_requests() == destroys_seen_) return;
  destroys_seen_ = world_.destroy_requests();
  std::vector<Collider*> cols;
  for (auto& c : colliders_)
    if (doomed(*c->comp)) cols.push_back(c->comp);
  for (Collider* c : cols) remove_collider(*c);
  std::vector<RigidBody*> rbs;
  for (auto& b : bodies_)
    if (doomed(*b->comp)) rbs.push_back(b->comp);
  for (RigidBody* b : rbs) remove_body(*b);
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

    Pose now = pose_of(rb.object());
    bool drive = false;  // reach rec.target by velocity during this step
    if (rec.has_move) {
      rec.has_move = false;
      rec.target = rec.move;
      rec.write_target = true;
      drive = b->GetType() == b2_kinematicBody;
      if (!drive) {  // a dynamic or static body is placed
        put_pose(rb.object(), rec.move);
        now = pose_of(rb.object());
        b->SetTransform(to_b2(now), angle_of(now));
        rec.seen = now;
        rec.write_target = false;
      }
    } else if (!close(now, rec.seen)) {
      Pose was = pose_of(*b);
      bool jump = std::hypot(now.x - was.x, now.z - was.z) > kTeleportDistance ||
                  std::fabs(wrap180(now.yaw - was.yaw)) > kTeleportYaw;
      if (b->GetType() == b2_kinematicBody && !jump) {
        rec.target = now;
        drive = true;
      } else {
        b->SetTransform(to_b2(now), angle_of(now));
        rec.seen = now;
      }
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
  const std::vector<float>& o = rec.built;
  b2CircleShape circle;
  b2PolygonShape polygon;
  b2Shape* shape = nullptr;
  if (o.size() == 4 && o[0] == 0) {
    if (o[3] > 0) {
      circle.m_p.Set(o[1], o[2]);
      circle.m_radius = o[3];
      shape = &circle;
    }
  } else if (o.size() >= 2 && o[0] == 1) {
    std::size_t n = static_cast<std::size_t>(o[1]);
    if (n >= 3 && n <= b2_maxPolygonVertices) {
      std::vector<b2Vec2> pts;
      for (std::size_t i = 0; i < n; ++i) pts.emplace_back(o[2 + 2 * i], o[3 + 2 * i]);
      std::vector<b2Vec2> h = hull_of(std::move(pts));
      if (!h.empty()) {
        polygon.Set(h.data(), static_cast<int32>(h.size()));
        shape = &polygon;
      }
    }
  }
  if (!shape) {
    if (!rec.warned)
      log::warning(c.object().path() + ": collider has no usable shape (3 to 8 points, non-zero size)");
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
  if (host) host->mass_dirty = true;
}

void Scene::sync_colliders() {
  std::vector<float>& shape = outline_;
  for (auto& recp : colliders_) {
    ColliderRec& rec = *recp;
    Collider& c = *rec.comp;
    // The body a collider belongs to changes only with its parent chain or the set of bodies.
    std::uint32_t own_version = c.object().transform().world_version();
    if (!rec.synced || rec.body_epoch != body_epoch_ || own_version != rec.own_version) {
      rec.body = c.attached_body();
      rec.body_epoch = body_epoch_;
    }
    RigidBody* rb = rec.body;
    BodyRec* host = rb && rb->scene_ == this ? rb->rec_ : nullptr;
    const Object& frame_object = host ? host->comp->object() : c.object();
    std::uint32_t frame_version = frame_object.transform().world_version();
    const std::array<std::uint32_t, 4> fields = shape_fields(c, rec.kind);
    // Same body, same poses, same fields: the outline and pose would come out as last time.
    if (rec.synced && host == rec.host && c.isTrigger == rec.built_trigger &&
        own_version == rec.own_version && frame_version == rec.frame_version && fields == rec.fields &&
        same_points(c, rec.kind, rec.point_fields))
      continue;
    Pose frame = pose_of(frame_object);
    outline(c, rec.kind, frame, shape);
    bool rebuild = host != rec.host || c.isTrigger != rec.built_trigger || !same_outline(shape, rec.built);
    if (rebuild) {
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
      rec.host = host;
      rec.built = shape;
      rec.built_trigger = c.isTrigger;
      build_fixture(rec, host);
    }
    if (!host && !close(frame, rec.static_pose)) {
      rec.own_static->SetTransform(to_b2(frame), angle_of(frame));
      rec.static_pose = frame;
    }
    rec.synced = true;
    rec.own_version = own_version;
    rec.frame_version = frame_version;
    rec.fields = fields;
    snapshot_points(c, rec.kind, rec.point_fields);
  }
  for (auto& b : bodies_)
    if (b->mass_dirty || b->applied_mass != b->comp->mass) apply_mass(*b);
}

void Scene::after_step() {
  // Parents first, so a child's pose is written after its parent moved it.
  std::vector<std::pair<int, BodyRec*>> order;
  order.reserve(bodies_.size());
  for (auto& b : bodies_) {
    int depth = 0;
    for (const Object* o = b->comp->object().parent(); o; o = o->parent()) ++depth;
    order.emplace_back(depth, b.get());
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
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
      if (rec->write_target) put_pose(o, rec->target);
      // Not the object's pose: a parent written above may have carried it on, which the next step must see.
      rec->seen = rec->target;
    } else if (Pose p = pose_of(*b); !close(p, rec->before)) {
      put_pose(o, p);
      rec->seen = pose_of(o);
    }
  }
}

// --- contacts ----------------------------------------------------------------------------------------

void Scene::test_pair(ColliderRec* a, ColliderRec* b) {
  if (a->host && a->host == b->host) return;
  if (!moving(a) && !moving(b)) return;
  bool trigger = a->fixture->IsSensor() || b->fixture->IsSensor();
  std::uint64_t key = key_of(a->id, b->id);
  if (found_index_.contains(key)) return;
  if (!trigger) {
    // Box2D reports new solid contacts; this only keeps a known one alive across a type switch.
    auto it = pair_index_.find(key);
    if (it == pair_index_.end() || pairs_[it->second].trigger) return;
  }
  if (!b2TestOverlap(a->fixture->GetShape(), 0, b->fixture->GetShape(), 0,
                     a->fixture->GetBody()->GetTransform(), b->fixture->GetBody()->GetTransform()))
    return;
  found_index_.emplace(key, found_.size());
  found_.push_back(Found{key, {a, b}, trigger, false, {}, {}, {}});
}

void Scene::find_overlaps() {
  found_.clear();
  found_index_.clear();
  // Trigger pairs are searched from their sensors: each sensor's AABB against the others' fat AABBs in the
  // broad phase, which holds every fixture whose shape can touch it. Box2D reports new solid contacts
  // itself; of solid pairs only the known ones are tested, to keep them alive across a type switch. The
  // shapes' exact overlap decides, so the pairs found do not depend on which side searched.
  const b2BroadPhase& bp = b2_->GetContactManager().m_broadPhase;
  ProxyQuery query{&hits_};
  for (auto& recp : colliders_) {
    ColliderRec* a = recp.get();
    if (!a->fixture || !a->fixture->IsSensor()) continue;
    hits_.clear();
    bp.Query(&query, a->fixture->GetAABB(0));
    for (std::int32_t id : hits_) {
      ColliderRec* b = fixture_rec(proxy_of(bp, id).fixture);
      if (b == a || (b->id < a->id && b->fixture->IsSensor())) continue;  // that sensor finds this pair
      if (b->id < a->id)
        test_pair(b, a);
      else
        test_pair(a, b);
    }
  }
  for (const Pair& p : pairs_)
    if (!p.dead && !p.trigger && p.rec[0]->fixture && p.rec[1]->fixture) test_pair(p.rec[0], p.rec[1]);
  for (b2Contact* c = b2_->GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    ColliderRec* ra = fixture_rec(c->GetFixtureA());
    ColliderRec* rb = fixture_rec(c->GetFixtureB());
    bool swapped = ra->id > rb->id;
    if (swapped) std::swap(ra, rb);
    std::uint64_t key = key_of(ra->id, rb->id);
    auto [it, fresh] = found_index_.emplace(key, found_.size());
    if (fresh) found_.push_back(Found{key, {ra, rb}, false, false, {}, {}, {}});
    Found& f = found_[it->second];
    b2WorldManifold wm;
    b2Vec2 pt = manifold_point(c, wm);
    // Box2D's normal points from its fixture A to B; ours points towards the pair's side a.
    b2Vec2 towards_a = swapped ? wm.normal : -wm.normal;
    f.has_info = true;
    f.point = {pt.x, 0, pt.y};
    f.normal = {towards_a.x, 0, towards_a.y};
    if (auto cv = closing_.find(key); cv != closing_.end()) {
      f.relative_velocity = cv->second;
    } else {
      b2Vec2 v = relative_at(ra, rb, pt);
      f.relative_velocity = {v.x, 0, v.y};
    }
  }
}

Handle<Object> Scene::body_object_of(const ColliderRec* rec) {
  if (!rec || !rec->host) return {};
  return rec->host->comp->object().handle();
}

Scene::Event Scene::make_event(Phase phase, const Pair& p, std::size_t index) const {
  Event e{phase,
          p.trigger,
          index,
          {p.col[0], p.col[1]},
          {p.obj[0], p.obj[1]},
          {body_object_of(p.rec[0]), body_object_of(p.rec[1])},
          p.point,
          p.normal,
          p.relative_velocity};
  return e;
}

void Scene::end_pairs_of(const ColliderRec& rec) {
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    Pair& p = pairs_[i];
    if (p.dead || (p.a != rec.id && p.b != rec.id)) continue;
    p.dead = true;
    if (!p.announced) continue;  // its enter never went out: it ends silently
    (dispatching_ ? events_ : pending_exits_).push_back(make_event(Phase::Exit, p, kNoPair));
  }
}

void Scene::diff_pairs() {
  for (Pair& p : pairs_) p.seen = false;
  std::vector<std::size_t> fresh;
  for (std::size_t i = 0; i < found_.size(); ++i) {
    const Found& f = found_[i];
    auto it = pair_index_.find(f.key);
    if (it != pair_index_.end() && pairs_[it->second].trigger == f.trigger) {
      Pair& p = pairs_[it->second];
      p.seen = true;
      if (f.has_info) {
        p.point = f.point;
        p.normal = f.normal;
        p.relative_velocity = f.relative_velocity;
      }
    } else {
      fresh.push_back(i);
    }
  }
  events_.clear();
  events_.swap(pending_exits_);
  std::size_t existing = pairs_.size();
  for (std::size_t i = 0; i < existing; ++i) {
    Pair& p = pairs_[i];
    if (!p.seen) p.dead = true;
    events_.push_back(make_event(p.seen ? Phase::Stay : Phase::Exit, p, i));
  }
  std::sort(fresh.begin(), fresh.end(),
            [&](std::size_t x, std::size_t y) { return found_[x].key < found_[y].key; });
  for (std::size_t i : fresh) {
    const Found& f = found_[i];
    Pair p;
    p.a = f.rec[0]->id;
    p.b = f.rec[1]->id;
    p.trigger = f.trigger;
    for (int s = 0; s < 2; ++s) {
      p.rec[s] = f.rec[s];
      p.col[s] = f.rec[s]->comp->handle();
      p.obj[s] = f.rec[s]->comp->object().handle();
    }
    if (f.has_info) {
      p.point = f.point;
      p.normal = f.normal;
      p.relative_velocity = f.relative_velocity;
    }
    pairs_.push_back(std::move(p));
    events_.push_back(make_event(Phase::Enter, pairs_.back(), pairs_.size() - 1));
  }
}

void Scene::deliver(const Event& e, int side) {
  Object* own = e.obj[side].get();
  if (!own) return;
  Contact contact;
  contact.other = e.obj[1 - side];
  contact.other_collider = e.col[1 - side];
  contact.own_collider = e.col[side];
  if (!e.trigger) {
    float sign = side == 0 ? 1.0f : -1.0f;
    contact.point = e.point;
    contact.normal = e.normal * sign;
    contact.relative_velocity = e.relative_velocity * sign;
  }
  std::vector<Handle<Component>> list;
  list.swap(recipients_);
  list.clear();
  for (const auto& c : own->components())
    if (c->listens_to_contacts()) list.push_back(c->handle());
  if (Object* body = e.body_obj[side].get(); body && body != own)
    for (const auto& c : body->components())
      if (c->listens_to_contacts()) list.push_back(c->handle());
  for (const auto& h : list) {
    Component* c = h.get();
    if (!c || !c->is_active_and_enabled() || doomed(*c)) continue;
    switch (e.phase) {
      case Phase::Enter:
        e.trigger ? c->on_trigger_enter(contact) : c->on_collision_enter(contact);
        break;
      case Phase::Stay:
        e.trigger ? c->on_trigger_stay(contact) : c->on_collision_stay(contact);
        break;
      case Phase::Exit:
        e.trigger ? c->on_trigger_exit(contact) : c->on_collision_exit(contact);
        break;
    }
  }
  list.swap(recipients_);
}

void Scene::dispatch() {
  dispatching_ = true;
  // Hooks may end pairs (appending exits) or make colliders: index, never iterate.
  for (std::size_t i = 0; i < events_.size(); ++i) {
    Event e = std::move(events_[i]);  // hooks may append, so not a reference; never read again
    if (e.pair != kNoPair) {
      Pair& p = pairs_[e.pair];
      if (e.phase != Phase::Exit && p.dead) continue;
      if (e.phase == Phase::Enter) p.announced = true;
    }
    deliver(e, 0);
    deliver(e, 1);
  }
  events_.clear();
  dispatching_ = false;
}

void Scene::step() {
  remove_doomed();
  sync_bodies();
  sync_colliders();
  for (auto& b : bodies_) b->before = pose_of(*b->body);
  closing_.clear();
  b2_->Step(fixed_dt(), 8, 3);
  after_step();

  std::erase_if(pairs_, [](const Pair& p) { return p.dead; });
  pair_index_.clear();
  for (std::size_t i = 0; i < pairs_.size(); ++i) pair_index_[key_of(pairs_[i].a, pairs_[i].b)] = i;

  find_overlaps();
  diff_pairs();
  dispatch();
}

}  // namespace physics_detail

// --- components --------------------------------------------------------------------------------------

using physics_detail::Scene;

namespace {
b2Body* body_of(const physics_detail::BodyRec* rec) {
  return rec ? rec->body : nullptr;
}
}  // namespace

RigidBody::~RigidBody() {
  if (scene_) scene_->remove_body(*this);
}

void RigidBody::on_enable() {
  if (!has_world()) return;
  if (Scene* s = Scene::of(world())) s->add_body(*this);
}

void RigidBody::on_disable() {
  if (scene_) scene_->remove_body(*this);
}

Vec3 RigidBody::velocity() const {
  b2Body* b = body_of(rec_);
  if (!b) return pending_velocity_;
  b2Vec2 v = b->GetLinearVelocity();
  return {v.x, 0, v.y};
}

void RigidBody::set_velocity(Vec3 v) {
  b2Body* b = body_of(rec_);
  if (!b) {
    pending_velocity_ = {v.x, 0, v.z};
    return;
  }
  if (b->GetType() == b2_staticBody) return;
  b->SetLinearVelocity({v.x, v.z});
  if (b->GetType() == b2_kinematicBody) {
    rec_->user_vx = v.x;
    rec_->user_vz = v.z;
  }
}

float RigidBody::angular_velocity() const {
  b2Body* b = body_of(rec_);
  return b ? -b->GetAngularVelocity() * kRadToDeg : pending_angular_;
}

void RigidBody::set_angular_velocity(float degrees_per_second) {
  b2Body* b = body_of(rec_);
  if (!b) {
    pending_angular_ = degrees_per_second;
    return;
  }
  if (b->GetType() == b2_staticBody) return;
  b->SetAngularVelocity(-degrees_per_second * kDegToRad);
  if (b->GetType() == b2_kinematicBody) rec_->user_angular = -degrees_per_second * kDegToRad;
}

// Before the body exists, forces wait for it (for its first step).
void RigidBody::add_force(Vec3 force) {
  if (b2Body* b = body_of(rec_))
    b->ApplyForceToCenter({force.x, force.z}, true);
  else
    pending_force_ += Vec3{force.x, 0, force.z};
}

void RigidBody::add_force_at_position(Vec3 force, Vec3 world_point) {
  if (b2Body* b = body_of(rec_)) {
    b->ApplyForce({force.x, force.z}, {world_point.x, world_point.z}, true);
    return;
  }
  Vec3 r = world_point - object().transform().position();
  pending_force_ += Vec3{force.x, 0, force.z};
  pending_torque_ += r.z * force.x - r.x * force.z;  // yaw-positive: +z pushed towards +x
}

void RigidBody::add_torque(float newton_metres) {
  if (b2Body* b = body_of(rec_))
    b->ApplyTorque(-newton_metres, true);
  else
    pending_torque_ += newton_metres;
}

Vec3 RigidBody::point_velocity(Vec3 world_point) const {
  b2Body* b = body_of(rec_);
  if (!b) {
    Vec3 r = world_point - object().transform().position();
    float w = pending_angular_ * kDegToRad;
    return pending_velocity_ + Vec3{w * r.z, 0, -w * r.x};
  }
  b2Vec2 v = b->GetLinearVelocityFromWorldPoint({world_point.x, world_point.z});
  return {v.x, 0, v.y};
}

float RigidBody::get_mass() const {
  b2Body* b = body_of(rec_);
  return b && b->GetType() == b2_dynamicBody ? b->GetMass() : mass;
}

bool RigidBody::is_kinematic() const {
  return isKinematic;
}

void RigidBody::set_kinematic(bool kinematic) {
  isKinematic = kinematic;
  if (rec_) scene_->apply_type(*rec_);
}

void RigidBody::move_to(Vec3 world_position, float yaw_degrees) {
  physics_detail::Pose target{world_position.x, world_position.z, yaw_degrees};
  if (!rec_) {
    physics_detail::put_pose(object(), target);
    return;
  }
  rec_->has_move = true;
  rec_->move = target;
}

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

void install_physics(World& world) {
  Scene::install(world);
}

}  // namespace bl
