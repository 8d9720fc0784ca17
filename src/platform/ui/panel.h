#pragma once
// A plain box of colour behind other widgets. It blocks the pointer, so a dialog's panel keeps presses
// from reaching the buttons of the screen beneath it.

#include "platform/ui/graphic.h"

namespace bl {

class Panel : public Graphic {};

}  // namespace bl
