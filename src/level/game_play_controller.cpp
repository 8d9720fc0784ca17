/*
 * Prepares the chosen bus and keeps the level's time. on_create activates one bus and publishes it
 * as currentVehicle, start turns the level number into a time limit with a tick each second, and
 * update turns the time left into the timer's text. The scene buttons tell LevelState they are
 * leaving before they load, and the door button is passed to the stops.
 */
#include "level/game_play_controller.h"

#include <cmath>

#include "level/game_play_sound_manager.h"
#include "level/game_play_ui_manager.h"
#include "level/level_end.h"
#include "level/level_state.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/value.h"
#include "platform/minimap/minimap.h"
#include "platform/ui/text.h"
#include "progress/progress.h"
#include "stops/parking_controller.h"

namespace busline {

void GamePlayController::on_create() {
  if (!claim_instance(*this)) return;
  world().app().set_quality_level(progress::quality_is_high() ? 3 : 0, /*apply_expensive_changes=*/true);
  // The time scale starts at 1 with the level's state (LevelState), its one writer.

  bl::Object* container = vehicles.get();
  int bus = progress::current_bus();
  if (!container || container->child_count() == 0) {
    bl::log::error("GamePlayController: no buses under vehicles");
    return;
  }
  // A saved bus 6 in a level with 5 falls back to child 0. Only the local number changes, so the
  // player's saved choice stays.
  if (static_cast<std::size_t>(bus) > container->child_count()) {
    bl::log::warning("GamePlayController: bus {} is not in the level; driving bus 1", bus);
    bus = 1;
  }
  bl::Object& chosen = container->child(static_cast<std::size_t>(bus - 1));
  currentVehicle = chosen.handle();
  chosen.set_active(true);
  // The minimap follows the same bus of its own bus container.
  if (auto* minimap = world().find_component<bl::Minimap>()) {
    bl::Object* own = minimap->bus.get();
    if (own && static_cast<std::size_t>(bus) <= own->child_count())
      minimap->follow(&own->child(static_cast<std::size_t>(bus - 1)));
  }
}

void GamePlayController::start() {
  int level = progress::current_level();
  if (GamePlayUIManager* ui = GamePlayUIManager::Instance())
    if (bl::Text* label = ui->levelNoText.get()) label->text = "Level No  " + std::to_string(level);
  // Each level number adds 180 seconds: level 1 gets 180 and level 4 gets 720.
  timeRemaining = static_cast<float>(level * 180);
  invoke_repeating("decreaseTimeRemaining", 1.0, 1.0);
}

void GamePlayController::update() {
  // With 125 seconds left, minuts is 2 and seconds is 5.
  minuts = std::floor(timeRemaining / 60);
  seconds = std::round(std::fmod(timeRemaining, 60.0f));
  if (GamePlayUIManager* ui = GamePlayUIManager::Instance())
    if (bl::Text* timer = ui->timerText.get()) {
      // The clock moves once a second; its text is not made again every frame.
      if (!(minuts == timer_minuts_ && seconds == timer_seconds_)) {
        // The remembered values start as NaN, which equals nothing, so the first pass gets here
        // and builds the text.
        timer_text_ = bl::format_float(minuts) + " : " + bl::format_float(seconds);
        timer_minuts_ = minuts;
        timer_seconds_ = seconds;
      }
      if (timer->text != timer_text_) timer->text = timer_text_;
    }
}

// Home leaves the time scale as it is: the main menu sets it when it is created.
void GamePlayController::OnClickHomeBtn() {
  if (LevelState* state = level_state()) state->leave(/*run_clock=*/false);
  world().load_scene("MainMenu");
}

void GamePlayController::onClickRestartLevel() {
  if (LevelState* state = level_state()) state->leave(/*run_clock=*/true);
  world().load_scene("GamePlay");
}

void GamePlayController::onClickNextLevelBtn() {
  // Loads the same scene as a restart; start reads the level to play from
  // progress::current_level().
  if (LevelState* state = level_state()) state->leave(/*run_clock=*/true);
  world().load_scene("GamePlay");
}

void GamePlayController::OnClickDoorOpenBtn() {
  if (ParkingController* stops = ParkingController::Instance()) stops->onclickDoorOpen();
  if (GamePlaySoundManager* sound = GamePlaySoundManager::Instance())
    if (bl::AudioSource* door = sound->doorSound.get()) door->Play();
}

void GamePlayController::decreaseTimeRemaining() {
  // The tick that reaches 0 only returns, and the failure comes one tick later: with 1 left, this
  // tick sets 0 and the next calls fail_level.
  if (timeRemaining > 0) {
    timeRemaining -= 1;
    return;
  }
  fail_level("Time Elapsed");
}

}  // namespace busline
