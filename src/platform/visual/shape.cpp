/*
 * Gives Shape and its two enums their text names, and finds an object's child by the role its
 * Shape carries.
 */
#include "platform/visual/shape.h"

#include "platform/core/object.h"
#include "platform/data/type_registry.h"

namespace bl {

// The argument's value is unused; its type picks the overload. The names stand in the enumerators'
// order, so a new kind needs its name at the same position.
std::vector<std::string> enum_names(ShapeKind) {
  return {"Box", "Cylinder", "Sphere", "Plane", "Arrow"};
}

std::vector<std::string> enum_names(ShapeRole) {
  return {"Solid",  "Bus",  "Wheel", "Door",    "Driver", "SteeringWheel", "Car",
          "Person", "Zone", "Route", "Windows", "Lamp",   "Shelter",       "Sign"};
}

void register_visual_types(TypeRegistry& registry) {
  if (registry.find("Shape")) return;
  registry.add<Shape>("Shape")
      .field("kind", &Shape::kind)
      .field("role", &Shape::role)
      .field("size", &Shape::size)
      .field("center", &Shape::center)
      .field("color", &Shape::color)
      .field("opacity", &Shape::opacity)
      .field("castsShadow", &Shape::castsShadow)
      .field("onMinimap", &Shape::onMinimap);
}

// Looks at direct children only, in their stored order; a disabled Shape does not count, but a
// later one on the same child still can.
const Object* child_with_role(const Object& parent, ShapeRole role) {
  for (const auto& child : parent.children())
    for (const Shape* s : child->get_components<Shape>())
      if (s->enabled() && s->role == role) return child.get();
  return nullptr;
}

}  // namespace bl
