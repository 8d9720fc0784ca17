#pragma once
// Feeds a walking character's speed and turning into its animator, and whether it sits in the bus. The
// speed and turn come from whichever mover drives the object: its path walker, a Bezier mover or a
// navigation agent.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace bl {
class Animator;
class BezierMove;
class NavMeshAgent;
}  // namespace bl

namespace busline {

class splineMove;

enum class MoveType { Walker, Bezier, NavMesh };

class MoveAnimator : public bl::Component {
 public:
  float speed = 0;
  float angle = 0;
  bool inBus = false;
  MoveType mType = MoveType::Walker;
  bl::Handle<splineMove> hMove;
  bl::Handle<bl::BezierMove> bMove;
  bl::Handle<bl::NavMeshAgent> nAgent;
  bl::Handle<bl::Animator> animator;
  float lastRotY = 0;

  void start() override;
  void update() override;
};

std::vector<std::string> enum_names(MoveType);

}  // namespace busline
