#pragma once
// A sprite drawn in the widget's box, tinted by its colour; a fill shows only part of it (the speed
// gauge, the level clock ring).

#include <string>
#include <vector>

#include "platform/ui/graphic.h"

namespace bl {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
std::vector<std::string> enum_names(FillMethod);

class Image : public Graphic {
 public:
  std::string sprite;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // written as data holds it; read through fill_amount()

  // 0..1, whatever was written into the field.
  float fill_amount() const;
  void set_fill_amount(float amount);
};

}  // namespace bl
