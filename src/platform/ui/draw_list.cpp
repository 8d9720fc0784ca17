/*
 * Flattens the world's object tree into one list in drawing order. A single walk hands each
 * object's canvas group and rect down to its children, filing objects under their nearest canvas;
 * the groups are then sorted by sortOrder and joined.
 */
#include "platform/ui/draw_list.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_layout.h"

namespace bl {

namespace {

// Marks objects with no canvas above them: they get no entry, but their children are still walked,
// since a canvas may sit further down.
constexpr std::size_t kNoCanvas = static_cast<std::size_t>(-1);

struct Group {
  const Canvas* canvas;
  std::vector<DrawEntry> entries;
};

struct Pending {
  Object* object;
  std::size_t group;
  Rect parent_rect;
};

}  // namespace

std::vector<DrawEntry> draw_list(const World& world, float screen_w, float screen_h) {
  std::vector<Group> groups;  // in the order their canvases were met
  // Depth-first with an explicit stack, as the world walks its tree: a deep tree must not overflow.
  std::vector<Pending> stack;
  std::vector<Object*> roots = world.roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, kNoCanvas, {}});

  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    Object& o = *p.object;
    // Skipping here drops the whole subtree, as its children are never pushed.
    if (!o.active_self() || o.destroy_pending()) continue;

    std::size_t group = p.group;
    Rect rect = p.parent_rect;
    if (const Canvas* canvas = o.get_component<Canvas>()) {
      if (!canvas->enabled()) continue;
      // A nested canvas leaves its parent's group and rect behind and is sorted on its own.
      groups.push_back({canvas, {}});
      group = groups.size() - 1;
      rect = canvas->layout_rect(screen_w, screen_h);
    } else if (group != kNoCanvas) {
      rect = child_rect(o, p.parent_rect);
    }
    if (group != kNoCanvas) {
      const Canvas& c = *groups[group].canvas;
      groups[group].entries.push_back({&o, &c, rect, c.scale_for(screen_w, screen_h)});
    }

    auto children = o.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({it->get(), group, rect});
  }

  // Stable, so equal orders keep the order met: 1, 0, 1 gives second, first, third.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.canvas->sortOrder < b.canvas->sortOrder; });
  std::vector<DrawEntry> out;
  for (Group& g : groups) out.insert(out.end(), g.entries.begin(), g.entries.end());
  return out;
}

}  // namespace bl
