#pragma once
// A rectangle of screen UI in layout pixels: x to the right and y down from the top-left of its canvas.

namespace bl {

// The screen a layout is made for when none is given: the reference size of a canvas.
inline constexpr float kDefaultScreenWidth = 1280;
inline constexpr float kDefaultScreenHeight = 720;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  // Half-open, so two widgets that touch never both claim the shared edge; an empty rect holds nothing.
  constexpr bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  // Whether the two share any area; touching edges do not count.
  constexpr bool intersects(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  constexpr float center_x() const { return x + w / 2; }
  constexpr float center_y() const { return y + h / 2; }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace bl
