#pragma once
// Ground a wheel rolls over only heavily, such as a pavement a kerb above the road: a box on the ground
// (its object's x and z, turned with it) whose `rollingResistance` is added, as a share of the weight one
// wheel carries, for each wheel of a VehicleController's bus that stands on it. A bus climbs it slowly,
// and a wheel getting up onto it is a felt hit (VehicleController::last_hit()).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace bl {

class World;

class DragSurface : public Component {
 public:
  Vec3 size{1, 0, 1};               // x and z used
  float rollingResistance = 0.12f;  // added for a wheel on it, on top of the bus's own
  bool kerb = false;                // a city's pavement: counts only while the world's kerb drag is on

  // The point, on the ground, lies within the box.
  bool contains(Vec3 world_point) const;

  void on_enable() override;
  void on_disable() override;
};

// The shown surfaces of the world that drag now, in the order they came in: kerbs only while the
// world's kerb drag is on.
std::vector<const DragSurface*> drag_surfaces(const World& world);

// Whether the city's kerbs drag, a setting of the world (kept across its scenes). It changes how a bus
// drives off the road, so a replay says which it was recorded with.
inline constexpr bool kKerbDragByDefault = true;
void set_kerb_drag(World& world, bool on);
bool kerb_drag(const World& world);

}  // namespace bl
