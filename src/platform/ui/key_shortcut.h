#pragma once
// A key for a button: while a key bound to `action` (the window's bindings, docs/render.md) is held, the
// window holds the shown button that carries this, as a finger on it would, and marks the button with the
// key's name so the player learns it.

#include <string>

#include "platform/core/component.h"

namespace bl {

class KeyShortcut : public Component {
 public:
  std::string action;  // "door"
};

}  // namespace bl
