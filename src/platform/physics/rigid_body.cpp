/*
 * Runs a body's motion calls against its Box2D body when there is one, and mostly against pending
 * fields when there isn't. Enabling only registers the component with the scene; the Box2D body is
 * made in the step, so a record may exist without a body. Signs flip on the way, since yaw and
 * Box2D angles turn opposite ways.
 */
#include "platform/physics/rigid_body.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics_scene.h"

namespace bl {

using physics_detail::Scene;

namespace {
b2Body* body_of(const physics_detail::BodyRec* rec) {
  return rec ? rec->body : nullptr;
}
}  // namespace

RigidBody::~RigidBody() {
  // remove_body and the scene's destructor both clear scene_, so a set pointer means a scene that
  // still holds this body.
  if (scene_) scene_->remove_body(*this);
}

void RigidBody::on_enable() {
  if (!has_world()) return;
  // Without a scene nothing happens here; Scene::install picks up components already enabled.
  if (Scene* s = Scene::of(world())) s->add_body(*this);
}

void RigidBody::on_disable() {
  // Copies the Box2D body's velocities into the pending fields, so they outlast it.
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
  // A force of 10 along +x applied 2 m off in +z gives 2 * 10 = 20.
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
    // At 90 degrees per second w is about 1.57, so a point 2 m off in +z moves at 3.14 along +x.
    return pending_velocity_ + Vec3{w * r.z, 0, -w * r.x};
  }
  b2Vec2 v = b->GetLinearVelocityFromWorldPoint({world_point.x, world_point.z});
  return {v.x, 0, v.y};
}

float RigidBody::get_mass() const {
  b2Body* b = body_of(rec_);
  // Box2D reports zero mass for static and kinematic bodies, so those answer with the field.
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
  // Unregistered, the object is placed at once. Otherwise the target waits for the step, and a
  // later call before it replaces this one.
  if (!rec_) {
    physics_detail::put_pose(object(), target);
    return;
  }
  rec_->has_move = true;
  rec_->move = target;
}

}  // namespace bl
