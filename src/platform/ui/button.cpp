#include "platform/ui/button.h"

namespace bl {

void Button::press_down() {
  if (!interactable) return;
  held_ = true;
  onPointerDown.invoke();
}

void Button::release() {
  // Cleared before the calls: a call may press the button again.
  bool was_held = held_;
  held_ = false;
  onPointerUp.invoke();
  if (was_held && interactable) onClick.invoke();
}

void Button::click() {
  if (interactable) onClick.invoke();
}

}  // namespace bl
