#pragma once
// The shown screen UI in the order it is drawn, bottom first: canvases by sortOrder (equal orders in
// hierarchy order), and within a canvas its objects depth-first, so a later object draws over an earlier
// one and a child over its parent. The front end draws from it and the hit test reads it from the top.

#include <vector>

#include "platform/ui/rect.h"

namespace bl {

class Canvas;
class Object;
class World;

struct DrawEntry {
  Object* object = nullptr;
  const Canvas* canvas = nullptr;
  Rect rect;        // layout pixels of its canvas
  float scale = 1;  // screen pixels per layout pixel
  Rect screen_rect() const { return {rect.x * scale, rect.y * scale, rect.w * scale, rect.h * scale}; }
};

// Every object active in the hierarchy under an enabled Canvas, the canvas's own object included. A
// switched-off Canvas hides its whole tree.
std::vector<DrawEntry> draw_list(const World& world, float screen_w = kDefaultScreenWidth,
                                 float screen_h = kDefaultScreenHeight);

}  // namespace bl
