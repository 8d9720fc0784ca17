#pragma once
// The driver: turns the steering-wheel model with the player's steering and holds both hands on their
// grips by inverse kinematics, with elbow hints.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace bl {
class Animator;
}

namespace busline {

class hands : public bl::Component {
 public:
  bl::Handle<bl::Animator> anim;
  // 1 unless the scene says otherwise; nothing resets them.
  float ikWeightLeft1 = 1.0f;
  float ikWeightRight1 = 1.0f;
  bl::Handle<bl::Object> cars;
  bl::Handle<bl::Object> steeringWheel;
  bl::Handle<bl::Object> leftIkTarget, leftIkTarget2, leftIkTarget3, leftIkTarget4, leftIkTarget5;
  bl::Handle<bl::Object> rightIkTarget, rightIkTarget2, rightIkTarget3, rightIkTarget4, rightIkTarget5;
  bl::Handle<bl::Object> hintLeft;
  bl::Handle<bl::Object> hintRight;
  float steerangle = 0;
  float rightHandAngle = 0;
  float leftHandAngle = 0;
  float test = 0;
  bl::Quat rightHandDefaulRot;
  bl::Vec3 rightHandDefaultPos;
  bl::Quat leftHandDefaulRot;
  bl::Vec3 leftHandDefaultPos;
  bl::Quat rightHandDefaulRot3;
  bl::Vec3 rightHandDefaultPos3;
  bl::Quat leftHandDefaulRot3;
  bl::Vec3 leftHandDefaultPos3;
  bl::Quat rightHandDefaulRot5;
  bl::Vec3 rightHandDefaultPos5;
  bl::Quat leftHandDefaulRot5;
  bl::Vec3 leftHandDefaultPos5;
  bool isRight = false;

  void start() override;
  void update() override;
  void on_animator_ik(int layer) override;

  // The steering input this frame: the driven bus's vehicle controller's, 0 without one.
  float steering_input() const;
};

}  // namespace busline
