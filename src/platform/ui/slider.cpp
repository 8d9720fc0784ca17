#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace bl {

void Slider::set_value(float v) {
  if (std::isnan(v)) return;
  // Either order of the bounds is a range.
  float lo = std::min(minValue, maxValue);
  float hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (v == value) return;
  value = v;
  onValueChanged.invoke();
}

float Slider::normalized_value() const {
  float span = maxValue - minValue;
  if (span == 0) return 0;
  return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

}  // namespace bl
