#pragma once
// Where a widget sits inside its parent's rectangle: two anchor points in fractions of the parent (0 at
// its left/top, 1 at its right/bottom) and the box's top-left and bottom-right corners in pixels from
// them. Equal anchors pin a fixed-size box to a point; apart, the box stretches with the parent.
// The object's local scale (x, y) then scales the box about its pivot, for widgets that pulse or pop.
// Registered as "Rect".

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect.h"

namespace bl {

class Object;

class RectLayout : public Component {
 public:
  Vec3 anchorMin{0, 0, 0};
  Vec3 anchorMax{1, 1, 0};
  Vec3 pivot{0.5f, 0.5f, 0};  // fractions of the box's own size
  Vec3 offsetMin{0, 0, 0};    // top-left corner from the anchorMin point
  Vec3 offsetMax{0, 0, 0};    // bottom-right corner from the anchorMax point

  // The box inside `parent`, before the object's scale.
  Rect place(const Rect& parent) const;
};

// The box of `object` in its canvas's layout pixels, through its parents up to the nearest Canvas (which
// fills the layout space). An object without a layout takes its parent's box; outside any canvas the
// screen itself is the layout space.
Rect rect_of(const Object& object, float screen_w = kDefaultScreenWidth,
             float screen_h = kDefaultScreenHeight);

// One step down the tree: the box of `object` given its parent's box.
Rect child_rect(const Object& object, const Rect& parent);

}  // namespace bl
