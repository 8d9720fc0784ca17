#pragma once
// A waypoint path: the object's children, in order, are its waypoints.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace bl {

class Object;

class PathContainer : public Component {
 public:
  int count() const;
  std::vector<Object*> waypoints() const;
  // World positions, or positions in the container's own local space.
  std::vector<Vec3> positions(bool local = false) const;
};

void register_tween_types(class TypeRegistry& registry);

}  // namespace bl
