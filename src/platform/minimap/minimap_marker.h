#pragma once
// Marks an object on the minimap. Switch it with set_enabled (the stop zones switch theirs).

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace bl {

class MinimapMarker : public Component {
 public:
  std::string sprite;
  Vec3 color{1, 1, 1};
  float size = 1;
};

}  // namespace bl
