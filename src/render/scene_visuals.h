#pragma once
// What the 3D view shows, worked out from the scene tree alone: each active object becomes a few simple
// solids. A Shape component says how an object looks; objects without one get a look from their
// colliders, tags and names. No GL here, so it can be checked without a display.

#include <optional>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "render/mat4.h"
#include "render/meshes.h"

namespace bl {
class Object;
class World;
}  // namespace bl

namespace bl::render {

enum class VisualRole { Solid, Ground, Water, Zone, Bus, Wheel, Person, Vehicle, Route };

struct VisualItem {
  MeshKind mesh = MeshKind::Box;
  Mat4 model;
  Vec3 color{1, 1, 1};
  float opacity = 1;
  bool casts_shadow = true;
  VisualRole role = VisualRole::Solid;
  bool player_body = false;  // part of the player's bus that the cockpit view leaves out
  // Not on a bus or a moving body, nor a zone, a person or a car: may be merged into the still city
  // (still_city.h), which watches whether it changes all the same.
  bool still = false;
  Object* source = nullptr;  // the object it was made for; none for the ground
};

struct SceneVisuals {
  std::vector<VisualItem> items;
  std::optional<Vec3> first_bus;  // where the showroom camera looks when no bus is the player's
  Vec3 first_bus_forward{0, 0, 1};
  float first_bus_length = 9;
};

// Wheel angles of the buses, carried from one drawn frame to the next.
class WheelSpin {
 public:
  // Turns the bus's wheels by the distance it covered in `dt` seconds; returns the angle in degrees.
  float advance(Object& bus, float forward_speed, float dt, float radius);

 private:
  std::vector<std::pair<Handle<Object>, float>> angles_;
};

// Everything to draw for the world's active objects, ground included. `dt` is the time since the last
// drawn frame, for the wheels.
SceneVisuals collect_scene_visuals(const World& world, WheelSpin& spin, float dt);

}  // namespace bl::render
