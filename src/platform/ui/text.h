#pragma once
// A line or block of text drawn in the widget's box.

#include <string>
#include <vector>

#include "platform/ui/graphic.h"

namespace bl {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
std::vector<std::string> enum_names(TextAlignment);

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 24;
  TextAlignment alignment = TextAlignment::UpperLeft;
};

}  // namespace bl
