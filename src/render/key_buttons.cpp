#include "render/key_buttons.h"

#include <algorithm>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/key_shortcut.h"

namespace bl::render {

namespace {
constexpr float kLit = 0.05f;  // less than this much of an input is a resting finger, not a press
}

Object* shortcut_button(const World& world, const std::string& action, float screen_w, float screen_h) {
  const std::vector<DrawEntry> list = draw_list(world, screen_w, screen_h);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Object& o = *it->object;
    const KeyShortcut* key = o.get_component<KeyShortcut>();
    const Button* button = o.get_component<Button>();
    if (!key || !key->enabled() || key->action != action || !button || !button->enabled() ||
        !button->interactable)
      continue;
    if (is_covered(world, o, screen_w, screen_h)) continue;
    return &o;
  }
  return nullptr;
}

Rect key_badge(Rect b, float scale, std::size_t chars) {
  const float h = 22 * scale;
  const float w = std::max(h, (10 + 9 * static_cast<float>(chars)) * scale);
  // Inside the top-right corner, clear of a centred caption, and never off the screen with its button.
  const float inset = 4 * scale;
  return {b.x + b.w - w - inset, b.y + inset, w, h};
}

bool drive_lights(DriveControl control, const Input::Drive& d) {
  switch (control) {
    case DriveControl::Accelerate:
      return d.throttle > kLit;
    case DriveControl::Brake:
      return d.throttle < -kLit || d.brake > kLit;
    case DriveControl::Left:
      return d.steer < -kLit;
    case DriveControl::Right:
      return d.steer > kLit;
    default:
      return false;
  }
}

}  // namespace bl::render
