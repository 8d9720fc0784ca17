#pragma once
// Which widget the pointer lands on. Points are in screen pixels. An object stops the pointer when it has
// an enabled graphic (Image, Text, Panel) with blocksPointer, or an enabled Button, Slider or Dropdown;
// the one drawn on top wins (see draw_list.h).

#include "platform/ui/rect.h"

namespace bl {

class Object;
class World;

bool blocks_pointer(const Object& object);

// The topmost shown object that stops the pointer at (x, y), or nullptr.
Object* hit_test(const World& world, float x, float y, float screen_w = kDefaultScreenWidth,
                 float screen_h = kDefaultScreenHeight);

// What covers `widget` at the centre of its box: the topmost object stopping the pointer there that is
// drawn above the widget and is not inside it. nullptr when nothing does, or when the widget is not shown.
Object* blocker_at_center(const World& world, const Object& widget, float screen_w = kDefaultScreenWidth,
                          float screen_h = kDefaultScreenHeight);
inline bool is_covered(const World& world, const Object& widget, float screen_w = kDefaultScreenWidth,
                       float screen_h = kDefaultScreenHeight) {
  return blocker_at_center(world, widget, screen_w, screen_h) != nullptr;
}

}  // namespace bl
