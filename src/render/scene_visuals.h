#pragma once
// What the 3D view shows, worked out from the scene tree's components alone: each active object becomes a
// few simple solids. Its Shapes say how an object looks (platform/visual/shape.h); an object without one
// shows its solid colliders as plain blocks. No GL here, so it can be checked without a display.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/mat4.h"
#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/core/world_state.h"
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
  bool on_map = true;        // drawn on the minimap too
  Object* source = nullptr;  // the object it was made for; none for the ground
};

struct SceneVisuals {
  std::vector<VisualItem> items;
  std::optional<Vec3> first_bus;  // where the showroom camera looks when no bus is the player's
  Vec3 first_bus_forward{0, 0, 1};
  float first_bus_length = 9;
};

// What moves from one drawn frame to the next without the game keeping it: the buses' wheel angles,
// the people's walk cycles and how far each door stands open.
class Motions {
 public:
  // Turns the object's wheel (or walk cycle) by the distance it covered in `dt` seconds at `forward_speed`,
  // rolling with `radius`; returns the angle in degrees.
  float spin(Object& o, float forward_speed, float dt, float radius);
  // Moves the object's value towards `target` by at most `rate` a second; returns it. It starts at `target`.
  float ease(Object& o, float target, float rate, float dt);
  // How fast the object's `value` (a car's speed) changes, a second, smoothed over a few drawn frames; 0
  // the first time.
  float change(Object& o, float value, float dt);

 private:
  struct Entry {
    Handle<Object> object;
    float angle = 0;
    float eased = 0;
    bool has_eased = false;
    float last_value = 0, change = 0;
    bool has_value = false;
  };
  Entry& entry(Object& o, bool& is_new);
  std::vector<Entry> entries_;
  std::size_t sweep_ = 0;  // entries looked at since the last clean-up of destroyed objects
};

// A scene drawn behind a world that drives no bus of its own (the menus, the showroom): the city, loaded
// once as a tree of its own that no world runs (no physics, no steps), its solids collected once and
// moved so that `focus` lies at the origin, where the showroom's bus stands and the menus' camera circles.
// Only the solids are kept, not the tree. The application keeps it in the world the window draws.
class SceneBackdrop : public WorldState {
 public:
  // What a backdrop shows. Made without a world or GL, so on any thread.
  struct Made {
    std::vector<VisualItem> items;  // still solids only, with no source object
    float lowered = 0;
  };
  static Result<Made> make(const std::filesystem::path& file, Vec3 focus);
  // make() on a thread of its own, so the file is read while the window opens.
  class Making {
   public:
    Making(std::filesystem::path file, Vec3 focus);
    ~Making();  // waits for it
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
    Result<Made> take();  // waits for it; once

   private:
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    std::filesystem::path file_;
    Vec3 focus_;
#else
    Made made_;
    std::optional<Error> error_;
    std::thread thread_;
#endif
  };

  SceneBackdrop();
  ~SceneBackdrop() override;
  // The scene file's Error when it cannot be loaded; the backdrop is then empty.
  Result<void> load(const std::filesystem::path& file, Vec3 focus);
  // Shows what `making` gives: the first items() or lowered() waits for it. A failed one leaves the
  // backdrop empty, and `on_failure` is told why.
  void take(std::unique_ptr<Making> making, std::function<void(const Error&)> on_failure);
  const std::vector<VisualItem>& items() const;
  // How far the backdrop was lowered: the world's own ground goes as far down under it.
  float lowered() const;

 private:
  void settle() const;

  mutable std::unique_ptr<Making> making_;
  mutable std::function<void(const Error&)> on_failure_;
  mutable Made made_;
};

// Everything to draw for the world's active objects, ground included, and the world's backdrop when it
// shows no bus. `dt` is the time since the last drawn frame, for the wheels, the walkers and the doors.
SceneVisuals collect_scene_visuals(const World& world, Motions& motions, float dt);

}  // namespace bl::render
