#pragma once
// A root of screen UI. Its layout space is the reference size stretched to the screen's aspect along one
// side, so a screen of another shape shows more room rather than stretching the widgets.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/rect.h"

namespace bl {

// Which reference side a canvas keeps: Height keeps the reference height (a narrow screen cuts into the
// sides), Width the reference width, Expand whichever keeps the whole reference box on the screen.
enum class ScreenMatch { Height, Width, Expand };
std::vector<std::string> enum_names(ScreenMatch);

class Canvas : public Component {
 public:
  int sortOrder = 0;  // a higher order draws on top
  float referenceWidth = kDefaultScreenWidth;
  float referenceHeight = kDefaultScreenHeight;
  ScreenMatch match = ScreenMatch::Height;

  // Screen pixels per layout pixel.
  float scale_for(float screen_w, float screen_h) const;
  // The whole layout space: (0, 0) to the screen's size divided by the scale.
  Rect layout_rect(float screen_w, float screen_h) const;
};

}  // namespace bl
