/*
 * Feeds an animator from one of three kinds of mover, chosen by mType. start() looks up only the
 * mover of that kind, and update() derives speed and angle from it before writing them out
 * together with inBus. Walker and Bezier take the turn from the change of heading between frames,
 * the navigation agent from the direction it wants to go. Without its mover, a Walker or NavMesh
 * character keeps its last values, while a Bezier one drops to speed 0.
 */
#include "traffic/move_animator.h"

#include <cmath>

#include "platform/animation/animator.h"
#include "platform/core/game_clock.h"
#include "platform/core/object.h"
#include "platform/navigation/nav_agent.h"
#include "platform/tween/bezier_move.h"
#include "traffic/spline_move.h"

namespace busline {

std::vector<std::string> enum_names(MoveType) {
  return {"Walker", "Bezier", "NavMesh"};
}

namespace {

float yaw_of(const bl::Object& o) {
  return bl::yaw_of(o.transform().forward());
}

// Fills the handle only when it is empty, so a mover assigned beforehand wins over the object's
// own component.
template <typename C>
void take_own(bl::Object& o, bl::Handle<C>& field) {
  if (!field)
    if (C* c = o.get_component<C>()) field = c->template handle_as<C>();
}

}  // namespace

void MoveAnimator::start() {
  switch (mType) {
    case MoveType::Walker:
      take_own(object(), hMove);
      break;
    case MoveType::Bezier:
      take_own(object(), bMove);
      break;
    case MoveType::NavMesh:
      take_own(object(), nAgent);
      break;
  }
  if (!animator)
    if (auto* a = object().get_component_in_children<bl::Animator>(true))
      animator = a->handle_as<bl::Animator>();
  lastRotY = yaw_of(object());
}

void MoveAnimator::update() {
  switch (mType) {
    case MoveType::Walker:
      if (splineMove* walker = hMove.get()) {
        speed = walker->is_moving() ? walker->speed : 0;
        float yaw = yaw_of(object());
        // Ten times the degrees turned in this frame: 2 degrees gives 20.
        angle = (yaw - lastRotY) * 10;
        lastRotY = yaw;
      }
      break;
    case MoveType::Bezier: {
      bl::BezierMove* mover = bMove.get();
      speed = mover && mover->is_moving() ? mover->speed : 0;
      float yaw = yaw_of(object());
      angle = (yaw - lastRotY) * 10;
      lastRotY = yaw;
      break;
    }
    case MoveType::NavMesh:
      if (bl::NavMeshAgent* agent = nAgent.get()) {
        speed = agent->velocity().length();
        // Where the agent wants to go, seen from the character: 0 straight ahead, positive to its right.
        bl::Vec3 wanted = object().transform().inverse_transform_direction(agent->desiredVelocity());
        // In degrees: a wanted direction equally far right and ahead gives about 45.
        angle = std::atan2(wanted.x, wanted.z) * 180.0f / 3.14159f;
      }
      break;
  }
  if (bl::Animator* a = animator.get()) {
    a->SetFloat("Speed", speed);
    a->SetFloat("Direction", angle, 0.15f, time().delta_time());
    a->SetBool("PersonInBus", inBus);
  }
  // Once a passenger on board has nearly stopped, its heading no longer comes from the mover.
  if (inBus && speed < 0.1f) object().transform().set_rotation(bl::Quat{});
}

}  // namespace busline
