#pragma once
// A value between minValue and maxValue (the volume settings). The calls of onValueChanged take no
// argument: they read the slider's value.

#include "platform/data/event_list.h"
#include "platform/ui/selectable.h"

namespace bl {

class Slider : public Selectable {
 public:
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  EventList onValueChanged;

  // Clamped to the range; fires onValueChanged when the value changed. Scripts and the game may set it
  // whether or not the slider is interactable.
  void set_value(float v);
  // Where the value sits in the range, 0..1: for drawing the handle.
  float normalized_value() const;
};

}  // namespace bl
