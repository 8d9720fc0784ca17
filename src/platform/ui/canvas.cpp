#include "platform/ui/canvas.h"

#include <algorithm>

namespace bl {

std::vector<std::string> enum_names(ScreenMatch) {
  return {"Height", "Width", "Expand"};
}

float Canvas::scale_for(float screen_w, float screen_h) const {
  // A zero-sized window (minimised) or a bad reference keeps the layout usable at one to one.
  const bool by_height = screen_h > 0 && referenceHeight > 0;
  const bool by_width = screen_w > 0 && referenceWidth > 0;
  const float h = by_height ? screen_h / referenceHeight : 1;
  const float w = by_width ? screen_w / referenceWidth : 1;
  switch (match) {
    case ScreenMatch::Height:
      return h;
    case ScreenMatch::Width:
      return w;
    case ScreenMatch::Expand:
      return by_height && by_width ? std::min(w, h) : 1;
  }
  return h;
}

Rect Canvas::layout_rect(float screen_w, float screen_h) const {
  float s = scale_for(screen_w, screen_h);
  return {0, 0, screen_w / s, screen_h / s};
}

}  // namespace bl
