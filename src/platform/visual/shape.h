#pragma once
// How an object looks in the window. A plain Shape is a simple solid the renderer builds in code; a Shape
// with a role says what the object is to the eye (a bus, a car, a person, a stop zone, ...), and the
// renderer builds that look from the role, the Shape's size and colour and the object's other components.
// An object may carry several Shapes: each is drawn. Objects without one are drawn from their colliders
// alone (see render/scene_visuals.cpp).

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace bl {

class TypeRegistry;

enum class ShapeKind { Box, Cylinder, Sphere, Plane, Arrow };
std::vector<std::string> enum_names(ShapeKind);

// Solid: the shape itself. Bus: a bus body `size` long and wide in the livery `color`, with its lamps, its
// door (the child with role Door) and its wheels (the children with role Wheel, the front ones, +z,
// steered). Driver and SteeringWheel: the bus's driver, his hands where the animator's IK put them, and
// the wheel he holds. Car: a car body of `size` painted `color`. Person: someone walking (or seated, as the
// animator says) in a shirt of `color`. Zone: a stop zone's floor over its trigger in `color`, lit while
// its zone component says the bus stands in it. Route: a faint band along the object's PathContainer.
// The city's furniture, each one Shape however many solids it is: Windows, a band of windows round each
// floor of a block of `size` about `center`, some lit in `color`, the rest dark; Lamp, a street lamp
// `size.y` tall at `center`, its head reaching `size.x` along x (less than 0: the other way); Shelter, a
// bus shelter at `center` whose back faces +x; Sign, a post with two name plates.
enum class ShapeRole {
  Solid,
  Bus,
  Wheel,
  Door,
  Driver,
  SteeringWheel,
  Car,
  Person,
  Zone,
  Route,
  Windows,
  Lamp,
  Shelter,
  Sign
};
std::vector<std::string> enum_names(ShapeRole);

class Shape : public Component {
 public:
  ShapeKind kind = ShapeKind::Box;
  ShapeRole role = ShapeRole::Solid;
  Vec3 size{1, 1, 1};    // metres before the object's scale; a cylinder's diameter is size.x, height size.y
  Vec3 center{0, 0, 0};  // local offset of the solid's middle (a plane's: its surface)
  Vec3 color{0.7f, 0.7f, 0.7f};  // rgb, 0..1; above 1 reads as lit (a lamp, a window at night)
  float opacity = 1;             // below 1 draws see-through and casts no shadow
  bool castsShadow = true;
  bool onMinimap = true;  // false leaves it out of the minimap (a ghost is nobody's way)
};

// The first child of `parent` that carries an enabled Shape of `role` (a bus's driver, say), or null.
const Object* child_with_role(const Object& parent, ShapeRole role);

// "Shape": fields kind, role, size, center, color, opacity, castsShadow, onMinimap. Registering twice does
// nothing.
void register_visual_types(TypeRegistry& registry);

}  // namespace bl
