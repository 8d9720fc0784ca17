#pragma once
// How an object looks in the window: a simple solid the renderer builds in code. Objects without one are
// drawn from what their other components say (colliders, tags); see render/scene_visuals.cpp.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace bl {

class TypeRegistry;

enum class ShapeKind { Box, Cylinder, Sphere, Plane };
std::vector<std::string> enum_names(ShapeKind);

class Shape : public Component {
 public:
  ShapeKind kind = ShapeKind::Box;
  Vec3 size{1, 1, 1};    // metres before the object's scale; a cylinder's diameter is size.x, height size.y
  Vec3 center{0, 0, 0};  // local offset of the solid's middle (a plane's: its surface)
  Vec3 color{0.7f, 0.7f, 0.7f};  // rgb, 0..1
  float opacity = 1;             // below 1 draws see-through and casts no shadow
  bool castsShadow = true;
  bool onMinimap = true;  // false leaves it out of the minimap (a ghost is nobody's way)
};

// "Shape": fields kind, size, center, color, opacity, castsShadow, onMinimap. Registering twice does nothing.
void register_visual_types(TypeRegistry& registry);

}  // namespace bl
