#pragma once
// A plain box of colour behind other widgets. It blocks the pointer, so a dialog's panel keeps presses
// from reaching the buttons of the screen beneath it, see-through or not.

#include "platform/ui/graphic.h"

namespace bl {

class Panel : public Graphic {
 public:
  float alpha = 1;  // below 1 the 3D view shows through (a menu over the city)
};

}  // namespace bl
