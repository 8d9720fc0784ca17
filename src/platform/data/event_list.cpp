#include "platform/data/event_list.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/data/type_registry.h"

namespace bl {

void EventList::invoke() const {
  // Copied first: a call may change the list it came from (a button rebinding itself).
  std::vector<EventBinding> calls = bindings;
  for (const EventBinding& b : calls) {
    Object* target = b.target.get();
    if (!target) {
      log::warning("Call of {}.{} skipped: its target is gone", b.type, b.operation);
      continue;
    }
    type_registry().call(*target, b.type, b.operation, b.argument);
  }
}

bool EventList::calls(std::string_view operation, const Value& argument) const {
  for (const EventBinding& b : bindings)
    if (b.operation == operation && (argument.empty() || format_value(b.argument) == format_value(argument)))
      return true;
  return false;
}

}  // namespace bl
