/*
 * Turns anchors, offsets and scale into boxes, one step from parent to child at a time. rect_of
 * climbs to the nearest canvas, then applies those steps back down.
 */
#include "platform/ui/rect_layout.h"

#include <vector>

#include "platform/core/object.h"
#include "platform/ui/canvas.h"

namespace bl {

Rect RectLayout::place(const Rect& parent) const {
  // With a parent at x 0 and 200 wide, both anchors at 0.5 and offsets -40 and 40, left is 60,
  // right 140 and the width 80.
  float left = parent.x + anchorMin.x * parent.w + offsetMin.x;
  float top = parent.y + anchorMin.y * parent.h + offsetMin.y;
  float right = parent.x + anchorMax.x * parent.w + offsetMax.x;
  float bottom = parent.y + anchorMax.y * parent.h + offsetMax.y;
  return {left, top, right - left, bottom - top};
}

Rect child_rect(const Object& object, const Rect& parent) {
  const RectLayout* layout = object.get_component<RectLayout>();
  if (!layout) return parent;
  Rect r = layout->place(parent);
  Vec3 s = object.transform().local_scale();
  if (s.x == 1 && s.y == 1) return r;
  // Scaling about the pivot keeps the pivot point where the layout put it.
  float px = r.x + layout->pivot.x * r.w;
  float py = r.y + layout->pivot.y * r.h;
  // For x 100, width 50, pivot 0.5 and scale 2, px is 125, the width 100 and the new x 75.
  float w = r.w * s.x;
  float h = r.h * s.y;
  return {px - layout->pivot.x * w, py - layout->pivot.y * h, w, h};
}

Rect rect_of(const Object& object, float screen_w, float screen_h) {
  std::vector<const Object*> chain;  // from `object` up to, not including, its canvas
  const Canvas* canvas = nullptr;
  for (const Object* o = &object; o; o = o->parent()) {
    if ((canvas = o->get_component<Canvas>())) break;
    chain.push_back(o);
  }
  Rect r = canvas ? canvas->layout_rect(screen_w, screen_h) : Rect{0, 0, screen_w, screen_h};
  // The chain starts at the object, so it is walked in reverse: each box needs its parent's first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) r = child_rect(**it, r);
  return r;
}

}  // namespace bl
