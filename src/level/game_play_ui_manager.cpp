#include "level/game_play_ui_manager.h"

#include <string>

#include "ads/ads_manager.h"
#include "level/level_state.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

void set_shown(const bl::Handle<bl::Object>& object, bool shown) {
  if (bl::Object* o = object.get()) o->set_active(shown);
}

bool is_shown(const bl::Handle<bl::Object>& object) {
  bl::Object* o = object.get();
  return o && o->active_in_hierarchy();
}

void GamePlayUIManager::on_create() {
  if (!claim_instance(*this)) return;
  if (AdsManager* ads = AdsManager::instance.get()) ads->HideBanner();
}

void GamePlayUIManager::start() {
  if (bl::Text* cash = cashText.get()) cash->text = std::to_string(progress::cash());
}

// Every control below asks the level's state first (level_state.h): what a button may do depends on
// the state, and only the state writes the time scale.

void GamePlayUIManager::update() {
  if (!world().input().back_pressed()) return;
  LevelState* state = level_state();
  if (!state) return;
  switch (state->back_key()) {
    case LevelState::BackKey::Paused: set_shown(pausePenal, true); break;  // no ad, unlike the button
    case LevelState::BackKey::Resumed: set_shown(pausePenal, false); break;
    case LevelState::BackKey::Ignored: break;
  }
}

void GamePlayUIManager::PointerDownSpeedUp() {
  if (LevelState* state = level_state()) state->speed_up_pressed();
}

void GamePlayUIManager::pointerUpNormalSpeed() {
  if (LevelState* state = level_state()) state->speed_up_released();
}

void GamePlayUIManager::onClickPauseBtn() {
  LevelState* state = level_state();
  if (!state || !state->pause()) return;
  set_shown(pausePenal, true);
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowChartBoost();
}

void GamePlayUIManager::onClickResumeBtn() {
  LevelState* state = level_state();
  if (!state || !state->resume()) return;
  set_shown(pausePenal, false);
}

void GamePlayUIManager::OnClickOkObjectiveBtn() {
  if (LevelState* state = level_state()) state->objective_done();
  set_shown(objectivePenal, false);
  set_shown(btnContainer, true);
}

void GamePlayUIManager::onClickSteeringOpptionBtn() {
  LevelState* state = level_state();
  if (!state || !state->open_steering()) return;
  set_shown(steeringPenal, true);
}

void GamePlayUIManager::onSteeringModeChosen() {
  LevelState* state = level_state();
  if (!state || !state->steering_chosen()) return;
  set_shown(steeringPenal, false);
}
