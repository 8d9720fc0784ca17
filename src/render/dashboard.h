#pragma once
// The cab's dashboard, seen from the driver's seat in the cockpit view: a dark shelf across the cab
// beyond the steering wheel, under the windscreen, with a speedometer dial whose needle reads the speed
// the HUD's speedometer shows (the bus's VehicleController). Solids in the bus's own frame, placed from
// its Driver; no GL here.

#include "render/scene_visuals.h"

namespace bl {
class World;
}

namespace bl::render {

// The dial's scale: 0 to kDialTopKmh, the needle from -120° (at 0) to +120° (at the top), clockwise as
// the driver sees it; backing up reads as the speed it backs at.
inline constexpr float kDialTopKmh = 80;
float speedometer_degrees(float kmh);

// Adds the dashboard of the active object tagged "Player" (with a Driver child: beyond its wheel) to
// `visuals`; nothing without a player bus.
void add_dashboard(SceneVisuals& visuals, const World& world);

}  // namespace bl::render
