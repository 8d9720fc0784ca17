#include "platform/physics/physics_scene.h"

#include <algorithm>

#include <box2d/b2_timer.h>
#include <box2d/b2_world.h>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigid_body.h"

namespace bl {
namespace physics_detail {

namespace {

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

Scene::Scene(World& world) : world_(world), b2_(std::make_unique<b2World>(b2Vec2(0, 0))) {
  b2_->SetAllowSleeping(false);
  b2_->SetContactListener(contacts_.listener());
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

void Scene::remove_body(RigidBody& rb) {
  BodyRec* rec = rb.rec_;
  if (!rec) return;
  // Its colliders stay registered: they move to the next body up (or become static) at the next step.
  for (auto& c : colliders_)
    if (c->host == rec) {
      contacts_.forget_fixture(*c);
      c->fixture = nullptr;  // destroyed with the body
      c->proxy = -1;
      c->host = nullptr;
      hosted_stale_ = true;
      c->built = {};
      c->built_upright = false;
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
  contacts_.end_pairs_of(*rec);
  drop_fixture(*rec);
  if (rec->own_static) b2_->DestroyBody(rec->own_static);
  c.scene_ = nullptr;
  c.rec_ = nullptr;
  hosted_stale_ = true;
  auto it = std::lower_bound(colliders_.begin(), colliders_.end(), rec->id,
                             [](const auto& r, std::uint32_t id) { return r->id < id; });
  colliders_.erase(it);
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

// --- the step ----------------------------------------------------------------------------------------

void Scene::step() {
  remove_doomed();
  sync_bodies();
  sync_colliders();
  for (auto& b : bodies_) b->before = pose_of(*b->body);
  contacts_.begin_step();
  b2_->Step(fixed_dt(), 8, 3);
  after_step();
  contacts_.update(*b2_);
  contacts_.dispatch();
}

}  // namespace physics_detail

void install_physics(World& world) {
  physics_detail::Scene::install(world);
}

}  // namespace bl

#if !defined(__EMSCRIPTEN__)
// Box2D times every step and every island of it (two to four clock reads per body that moves on its own)
// for a profile that nothing here reads: about a fifth of a level's frame. The shared library calls its
// timer through the PLT, so these definitions take the place of its own and a step reads no clock.
b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
  return 0;
}
#endif
