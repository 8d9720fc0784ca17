#pragma once
// Sprites are only names in the scenes; this gives each known name a look made of flat colour, so a
// screen reads well without any art. Unknown names get a plain tinted panel.

#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace bl::render {

enum class SpriteForm { Rect, Circle, Ring, Lock, Invisible };

struct SpriteLook {
  SpriteForm form = SpriteForm::Rect;
  Vec3 top{1, 1, 1};     // gradient from the top edge...
  Vec3 bottom{1, 1, 1};  // ...to the bottom edge; the widget's colour tints both
  float alpha = 1;
  float radius = 0;  // corner radius as a share of the shorter side (0.5: a pill)
  float border = 0;  // layout pixels
  Vec3 border_color{0, 0, 0};
  std::string glyph;    // drawn in the middle when the widget has no label of its own
  bool track = false;   // a filled bar with no back of its own: the unfilled part shows as a dim track
  bool struck = false;  // crossed out (music off)
};

SpriteLook sprite_look(std::string_view sprite);

}  // namespace bl::render
