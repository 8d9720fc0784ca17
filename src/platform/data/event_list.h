#pragma once
// A list of calls made when something happens: a button's click, a path walker reaching a waypoint. Each
// call names a registered operation of a component type on a target object, with an optional argument.

#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/data/value.h"

namespace bl {

struct EventBinding {
  Handle<Object> target;
  std::string type;       // registered component type on the target
  std::string operation;  // registered operation of that type
  Value argument;         // none, or a bool, int, float, string or object reference
};

class EventList {
 public:
  std::vector<EventBinding> bindings;

  // Calls every binding in order. A target that is gone or lacks the type or operation is a warning and
  // the rest still run.
  void invoke() const;
  bool empty() const { return bindings.empty(); }
  // Whether some binding calls `type.operation` (with `argument`, unless it is none).
  bool calls(std::string_view operation, const Value& argument = {}) const;
};

}  // namespace bl
