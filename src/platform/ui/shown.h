#pragma once
// Showing and hiding a widget's object through a handle that a scene may leave unset.

#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace bl {

inline void set_shown(const Handle<Object>& object, bool shown) {
  if (Object* o = object.get()) o->set_active(shown);
}

// Shown in the hierarchy: its own flag and every ancestor's are on.
inline bool is_shown(const Handle<Object>& object) {
  Object* o = object.get();
  return o && o->active_in_hierarchy();
}

}  // namespace bl
