/*
 * Keeps an image's fill within 0..1 on both write and read.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

namespace bl {

namespace {

float clamp01(float f) {
  // std::clamp cannot bring a NaN into range, so it becomes 0 first.
  return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

}  // namespace

std::vector<std::string> enum_names(FillMethod) {
  return {"None", "Horizontal", "Vertical", "Radial360"};
}

float Image::fill_amount() const {
  return clamp01(fillAmount);
}

void Image::set_fill_amount(float amount) {
  fillAmount = clamp01(amount);
}

}  // namespace bl
