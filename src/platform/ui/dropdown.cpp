/*
 * Setting clamps the index and notifies only on a real change; caption() checks the range again
 * because value and options are public fields.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

namespace bl {

void Dropdown::set_value(int v) {
  int last = std::max(0, static_cast<int>(options.size()) - 1);
  v = std::clamp(v, 0, last);
  if (v == value) return;
  value = v;
  onValueChanged.invoke();
}

std::string Dropdown::caption() const {
  if (value < 0 || static_cast<std::size_t>(value) >= options.size()) return {};
  return options[static_cast<std::size_t>(value)];
}

}  // namespace bl
