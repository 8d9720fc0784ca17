#include "platform/data/engine_types.h"

#include "platform/data/type_registry.h"

namespace bl {

void register_engine_types() {
  // The engine's components (camera, colliders, text, ...) register here as they are written; the game's
  // own types register from their modules.
}

}  // namespace bl
