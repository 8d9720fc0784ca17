#pragma once
// Feeds a walking character's speed and turning into its animator, and whether it sits in the bus.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace bl {
class Animator;
}
class splineMove;

enum class MoveType { Walker, Bezier, NavMesh };

class MoveAnimator : public bl::Component {
 public:
  float speed = 0;
  float angle = 0;
  bool inBus = false;
  MoveType mType = MoveType::Walker;
  bl::Handle<splineMove> hMove;
  bl::Handle<bl::Animator> animator;
  float lastRotY = 0;

  void start() override;
  void update() override;
};

std::vector<std::string> enum_names(MoveType);
