#pragma once
// A choice of one of its options, by index (the graphics quality setting).

#include <string>
#include <vector>

#include "platform/data/event_list.h"
#include "platform/ui/selectable.h"

namespace bl {

class Dropdown : public Selectable {
 public:
  int value = 0;
  std::vector<std::string> options;
  EventList onValueChanged;

  // Clamped to the options (0 when there are none); fires onValueChanged when the value changed.
  void set_value(int v);
  // The chosen option's text, or "" when the value names none.
  std::string caption() const;
};

}  // namespace bl
