#pragma once
// Writes object trees back as scene JSON, for round trips and tools.

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/object.h"

namespace bl {

// { "objects": [...] } for the trees under `roots`, in the format load_scene_text reads. Fields are read
// through the registry; references are written as "/"-rooted paths of names, so they load back only when
// they point into these trees. Components of unregistered types, or of types data cannot create, are left
// out. Defaults (tag "Untagged", active, zero position and rotation, unit scale, enabled) are not written.
nlohmann::json write_scene(const std::vector<const Object*>& roots);

}  // namespace bl
