#include "platform/ui/canvas.h"

namespace bl {

float Canvas::scale_for(float /*screen_w*/, float screen_h) const {
  // A zero-sized window (minimised) or a bad reference keeps the layout usable at one to one.
  if (!(screen_h > 0) || !(referenceHeight > 0)) return 1;
  return screen_h / referenceHeight;
}

Rect Canvas::layout_rect(float screen_w, float screen_h) const {
  float s = scale_for(screen_w, screen_h);
  return {0, 0, screen_w / s, screen_h / s};
}

}  // namespace bl
