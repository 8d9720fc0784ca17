/*
 * Turns the path walker's speed and the object's change of heading into animator parameters every
 * frame. start() fills in a walker and an animator where none is set and records the first
 * heading, so that the first update() has something to compare with.
 */
#include "stops/move_animator.h"

#include <cmath>

#include "platform/animation/animator.h"
#include "platform/core/game_clock.h"
#include "platform/core/object.h"
#include "stops/spline_move.h"

std::vector<std::string> enum_names(MoveType) { return {"Walker", "Bezier", "NavMesh"}; }

namespace {

float yaw_of(const bl::Object& o) {
  bl::Vec3 f = o.transform().forward();
  return std::atan2(f.x, f.z) * bl::kRadToDeg;
}

}  // namespace

void MoveAnimator::start() {
  if (!hMove)
    if (auto* walker = object().get_component<splineMove>()) hMove = walker->handle_as<splineMove>();
  if (!animator)
    if (auto* a = object().get_component_in_children<bl::Animator>(true)) animator = a->handle_as<bl::Animator>();
  lastRotY = yaw_of(object());
}

void MoveAnimator::update() {
  float yaw = yaw_of(object());
  splineMove* walker = hMove.get();
  if (mType == MoveType::Walker && walker) {
    speed = walker->is_moving() ? walker->speed : 0;
    // The turn is scaled per frame, not per second: going from 30 to 33 degrees in one frame gives
    // 30.
    angle = (yaw - lastRotY) * 10;
  } else if (mType == MoveType::Bezier) {
    speed = 0;
    angle = (yaw - lastRotY) * 10;
  }
  lastRotY = yaw;
  if (bl::Animator* a = animator.get()) {
    a->SetFloat("Speed", speed);
    a->SetFloat("Direction", angle, 0.15f, time().delta_time());
    a->SetBool("PersonInBus", inBus);
  }
  // Someone on board who has all but stopped is held at the identity rotation; from 0.1 upwards
  // the walk decides the heading.
  if (inBus && speed < 0.1f) object().transform().set_rotation(bl::Quat{});
}
