/*
 * Answers pointer queries against a draw list rebuilt on each call. Both searches walk it from the
 * end, so the first entry that blocks and contains the point is the one drawn on top.
 */
#include "platform/ui/hit_test.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace bl {

namespace {

// The entry's rect is in layout pixels, so the screen point is divided by the scale: at scale 2,
// screen x 300 is tested as 150.
bool hits(const DrawEntry& e, float x, float y) {
  return blocks_pointer(*e.object) && e.rect.contains(x / e.scale, y / e.scale);
}

}  // namespace

bool blocks_pointer(const Object& object) {
  for (const Graphic* g : object.get_components<Graphic>())
    if (g->enabled() && g->blocksPointer) return true;
  for (const Selectable* s : object.get_components<Selectable>())
    if (s->enabled()) return true;
  return false;
}

Object* hit_test(const World& world, float x, float y, float screen_w, float screen_h) {
  std::vector<DrawEntry> list = draw_list(world, screen_w, screen_h);
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (hits(*it, x, y)) return it->object;
  return nullptr;
}

Object* blocker_at_center(const World& world, const Object& widget, float screen_w, float screen_h) {
  std::vector<DrawEntry> list = draw_list(world, screen_w, screen_h);
  auto self = std::find_if(list.begin(), list.end(), [&](const DrawEntry& e) { return e.object == &widget; });
  if (self == list.end()) return nullptr;
  // Taken in screen pixels because a covering object may belong to a canvas with another scale;
  // hits() converts the point for each entry.
  Rect screen = self->screen_rect();
  float x = screen.center_x();
  float y = screen.center_y();
  // Only what is drawn after the widget can be above it; its own children do not count.
  for (auto it = list.end(); --it != self;)
    if (!it->object->is_descendant_of(widget) && hits(*it, x, y)) return it->object;
  return nullptr;
}

}  // namespace bl
