#pragma once
// A root of screen UI. Its layout space keeps the reference height and takes its width from the screen's
// aspect, so a wider screen shows more room at the sides rather than stretching the widgets.

#include "platform/core/component.h"
#include "platform/ui/rect.h"

namespace bl {

class Canvas : public Component {
 public:
  int sortOrder = 0;  // a higher order draws on top
  float referenceWidth = kDefaultScreenWidth;
  float referenceHeight = kDefaultScreenHeight;

  // Screen pixels per layout pixel.
  float scale_for(float screen_w, float screen_h) const;
  // The whole layout space: (0, 0) to the screen's size divided by the scale.
  Rect layout_rect(float screen_w, float screen_h) const;
};

}  // namespace bl
