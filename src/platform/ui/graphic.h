#pragma once
// What Image, Text and Panel have in common: a colour, and whether the pointer stops at them. Every
// graphic blocks by default; switch it off for decoration drawn over something the player presses.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace bl {

class Graphic : public Component {
 public:
  Vec3 color{1, 1, 1};  // rgb, 0..1
  bool blocksPointer = true;

 protected:
  Graphic() = default;
};

}  // namespace bl
