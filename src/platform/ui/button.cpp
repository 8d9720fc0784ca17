#include "platform/ui/button.h"

#include <optional>

#include "platform/core/world.h"

namespace bl {

namespace {

// A recording sees every edge, whoever made it.
struct Report {
  std::optional<Input::ButtonReport> report;
  Report(Button& b, ButtonEdge edge) {
    if (b.has_world()) report.emplace(b.world().input(), b.object(), edge);
  }
};

}  // namespace

void Button::press_down() {
  const Report report(*this, ButtonEdge::Down);
  if (!interactable) return;
  held_ = true;
  onPointerDown.invoke();
}

void Button::release() {
  const Report report(*this, ButtonEdge::Up);
  // Cleared before the calls: a call may press the button again.
  bool was_held = held_;
  held_ = false;
  onPointerUp.invoke();
  if (was_held && interactable) onClick.invoke();
}

void Button::click() {
  const Report report(*this, ButtonEdge::Click);
  if (interactable) onClick.invoke();
}

}  // namespace bl
