#include "level/level_manager.h"

#include <string>

#include "level/game_play_controller.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "progress/progress.h"

namespace busline {

void LevelManager::start() {
  int level = progress::current_level();
  if (object().child_count() == 0) {
    bl::log::error("LevelManager: the scene holds no level");
    return;
  }
  if (static_cast<std::size_t>(level) > object().child_count()) {
    bl::log::warning("LevelManager: level {} is not in the scene; playing level 1", level);
    level = 1;
  }
  bl::Object& chosen = object().child(static_cast<std::size_t>(level - 1));
  // Built by the load as a rule; one it left waiting is built now, before its start marker is read.
  if (bl::Result<void> built = chosen.build_deferred(); !built.ok())
    bl::log::error("LevelManager: level {} could not be built: {}", level, built.error().message());
  if (chosen.child_count() > 0) vehiclePos = chosen.child(0).handle();

  GamePlayController* controller = GamePlayController::Instance();
  bl::Object* bus = controller ? controller->currentVehicle.get() : nullptr;
  if (bus && vehiclePos) {
    bus->transform().set_local_position(vehiclePos->transform().local_position());
    bus->transform().set_local_euler_angles(vehiclePos->transform().local_euler_angles());
  }
  chosen.set_active(true);
}

std::optional<std::vector<std::string>> level_scene_plan(std::string_view scene) {
  if (scene != "GamePlay") return std::nullopt;
  // The names the level scene gives them (assets/scenes/GamePlay.json); a level or bus missed here is
  // only built later, when it is switched on.
  return std::vector<std::string>{"LevelManager/Level" + std::to_string(progress::current_level()),
                                  "vehicles/Bus" + std::to_string(progress::current_bus())};
}

}  // namespace busline
