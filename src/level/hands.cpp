/*
 * Keeps the driver's hands on the steering wheel through the animator's inverse kinematics. start
 * saves the rest pose of the grip targets, update turns the wheel and poses the first pair of
 * targets from those saved values, and on_animator_ik gives the targets to the animator. start has
 * to run first, because update would otherwise pose the targets from unsaved values.
 */
#include "level/hands.h"

#include <algorithm>

#include "level/game_play_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/object.h"
#include "platform/vehicle/vehicle_controller.h"

namespace busline {

namespace {

// The pose is saved in local space, so it stays valid while the bus moves. A missing target leaves
// both outputs as they were.
void save_pose(const bl::Handle<bl::Object>& target, bl::Quat& rotation, bl::Vec3& position) {
  if (bl::Object* o = target.get()) {
    rotation = o->transform().local_rotation();
    position = o->transform().local_position();
  }
}

void pose(const bl::Handle<bl::Object>& target, bl::Quat rotation, bl::Vec3 position) {
  if (bl::Object* o = target.get()) {
    o->transform().set_local_rotation(rotation);
    o->transform().set_local_position(position);
  }
}

}  // namespace

void hands::start() {
  if (auto* a = object().get_component<bl::Animator>()) anim = a->handle_as<bl::Animator>();
  save_pose(rightIkTarget, rightHandDefaulRot, rightHandDefaultPos);
  save_pose(leftIkTarget, leftHandDefaulRot, leftHandDefaultPos);
  save_pose(rightIkTarget3, rightHandDefaulRot3, rightHandDefaultPos3);
  save_pose(leftIkTarget3, leftHandDefaulRot3, leftHandDefaultPos3);
  save_pose(rightIkTarget5, rightHandDefaulRot5, rightHandDefaultPos5);
  save_pose(leftIkTarget5, leftHandDefaulRot5, leftHandDefaultPos5);
}

// Asks the controller for its bus on each call, so no bus handle is kept here. If the controller,
// bus or vehicle component is missing, the result is 0, which means straight ahead.
float hands::steering_input() const {
  GamePlayController* controller = GamePlayController::Instance();
  bl::Object* bus = controller ? controller->currentVehicle.get() : nullptr;
  auto* vehicle = bus ? bus->get_component<bl::VehicleController>() : nullptr;
  return vehicle ? vehicle->steering_input() : 0.0f;
}

// Only the grips for small angles are built: the angle is held to 0..30 degrees, where both hands stay
// on their rest grips, so the grip changes for large angles could never run.
void hands::update() {
  const float u = steering_input();
  // An input of 0.05 gives 18 degrees, anything above about 0.083 is held at 30, and a negative
  // input gives 0.
  steerangle = std::clamp(360.0f * u, 0.0f, 30.0f);
  // The wheel uses the input itself, not the held angle, so it turns both ways: 0.5 gives 50
  // degrees and -0.5 gives -50.
  if (bl::Object* wheel = steeringWheel.get()) wheel->transform().set_local_euler_angles({0, 100.0f * u, 0});

  // The value before the clamp lies between -70 and -40, so the angle comes out as 0 and the
  // target gets its rest pose.
  rightHandAngle = std::clamp(-40.0f - steerangle, 0.0f, 60.0f);
  pose(rightIkTarget, rightHandDefaulRot * bl::Quat::euler({-rightHandAngle, 0, rightHandAngle * 0.5f}),
       rightHandDefaultPos - bl::Vec3{rightHandAngle * 0.0013f, 0, 0});
  if (bl::Animator* a = anim.get()) a->SetBool("rightOpen", false);

  // At most 30 - 40 = -10 before the clamp, so this too is 0.
  leftHandAngle = std::clamp(steerangle - 40.0f, 0.0f, 60.0f);
  // The offset is applied to the saved pose, not to the current one, so nothing builds up from
  // frame to frame.
  pose(leftIkTarget, leftHandDefaulRot * bl::Quat::euler({-leftHandAngle, 0, -leftHandAngle * 0.5f}),
       leftHandDefaultPos + bl::Vec3{leftHandAngle * 0.0013f, 0, 0});
  if (bl::Animator* a = anim.get()) a->SetBool("leftOpen", false);
}

void hands::on_animator_ik(int) {
  bl::Animator* a = anim.get();
  if (!a) return;
  using bl::AvatarIKGoal;
  using bl::AvatarIKHint;
  // One weight per side drives the elbow hint, the hand's position and its rotation, so an arm
  // blends in or out as a whole.
  a->SetIKHintPositionWeight(AvatarIKHint::LeftElbow, ikWeightLeft1);
  a->SetIKHintPositionWeight(AvatarIKHint::RightElbow, ikWeightRight1);
  if (bl::Object* h = hintLeft.get())
    a->SetIKHintPosition(AvatarIKHint::LeftElbow, h->transform().position());
  if (bl::Object* h = hintRight.get())
    a->SetIKHintPosition(AvatarIKHint::RightElbow, h->transform().position());
  a->SetIKPositionWeight(AvatarIKGoal::LeftHand, ikWeightLeft1);
  a->SetIKPositionWeight(AvatarIKGoal::RightHand, ikWeightRight1);
  // World values are passed here, unlike the local ones set in update, so the hands travel with
  // the targets' parents.
  if (bl::Object* t = leftIkTarget.get()) a->SetIKPosition(AvatarIKGoal::LeftHand, t->transform().position());
  if (bl::Object* t = rightIkTarget.get())
    a->SetIKPosition(AvatarIKGoal::RightHand, t->transform().position());
  a->SetIKRotationWeight(AvatarIKGoal::LeftHand, ikWeightLeft1);
  a->SetIKRotationWeight(AvatarIKGoal::RightHand, ikWeightRight1);
  if (bl::Object* t = leftIkTarget.get()) a->SetIKRotation(AvatarIKGoal::LeftHand, t->transform().rotation());
  if (bl::Object* t = rightIkTarget.get())
    a->SetIKRotation(AvatarIKGoal::RightHand, t->transform().rotation());
}

}  // namespace busline
