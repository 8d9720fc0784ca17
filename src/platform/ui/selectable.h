#pragma once
// What Button, Slider and Dropdown have in common: the player can work them while they are interactable.
// A selectable's object always stops the pointer, interactable or not.

#include "platform/core/component.h"

namespace bl {

class Selectable : public Component {
 public:
  bool interactable = true;

 protected:
  Selectable() = default;
};

}  // namespace bl
