/*
 * Two start-up steps: one fills the process-wide type registry and adds the script commands and
 * the replay observation, the other gives a world its scene plan and engine systems. Registration
 * takes effect once per process however many callers ask for it, while installing works on
 * whichever world is passed and keeps no such guard. Within the registration the engine's types go
 * in before the game's.
 */
#include "app/register_types.h"

#include <mutex>

#include "ads/ads_types.h"
#include "app/ad_test_panel.h"
#include "app/autopilot_run.h"
#include "app/replays.h"
#include "frontend/frontend_types.h"
#include "level/level_manager.h"
#include "level/level_types.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/data/engine_types.h"
#include "platform/data/type_registry.h"
#include "platform/minimap/minimap.h"
#include "platform/navigation/navmesh.h"
#include "platform/physics/physics_types.h"
#include "platform/script/engine_probe.h"
#include "platform/tween/path_container.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_types.h"
#include "platform/vehicle/vehicle_types.h"
#include "platform/visual/shape.h"
#include "replay/replay_components.h"
#include "stops/stops_types.h"
#include "traffic/traffic_types.h"

namespace busline {

void register_all_types() {
  static std::once_flag once;
  // A second thread arriving here waits until the first has finished, so a caller that returns
  // finds the registry filled. If a registration throws, the flag stays unset and the next call
  // starts again from the top.
  std::call_once(once, [] {
    bl::TypeRegistry& registry = bl::type_registry();
    bl::register_engine_types();
    bl::register_ui_types(registry);
    bl::register_visual_types(registry);
    bl::register_physics_types(registry);
    bl::register_vehicle_types(registry);
    bl::register_audio_types(registry);
    bl::register_animation_types(registry);
    bl::register_minimap_types(registry);
    bl::register_tween_types(registry);
    bl::register_navigation_types(registry);
    bl::register_engine_probe();
    register_level_types(registry);
    register_stops_types(registry);
    register_traffic_types(registry);
    register_ads_types(registry);
    register_frontend_types(registry);
    replay::register_replay_types(registry);
    // Not component types, but kept inside the once block so that repeated calls do not add them
    // twice.
    register_ad_test_panel_command();
    register_autopilot_command();
    register_replay_observation();
  });
}

void install_systems(bl::World& world) {
  // The level scene builds the level and the bus played, not all ten and all six.
  world.scenes().set_plan(level_scene_plan);
  bl::install_physics(world);
  bl::install_animation(world);
  bl::install_tweens(world);
}

}  // namespace busline
