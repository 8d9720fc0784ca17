#include "level/game_play_ui_manager.h"

#include <string>

#include "ads/ads_manager.h"
#include "level/level_end.h"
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

void GamePlayUIManager::update() {
  if (!world().input().back_pressed()) return;
  if (is_shown(gameCompletePenal) || is_shown(objectivePenal) || is_shown(gameFailedPenal)) return;
  if (is_shown(pausePenal)) {
    set_shown(pausePenal, false);
    world().clock().set_time_scale(1);
  } else {
    set_shown(pausePenal, true);
    world().clock().set_time_scale(0);
  }
}

// The failure and completion panels are modal: a control under them (a held speed-up button let go, a
// pause or mode button) must not start the clock again behind an ended level.

void GamePlayUIManager::PointerDownSpeedUp() {
  if (level_over()) return;
  world().clock().set_time_scale(2);
}

void GamePlayUIManager::pointerUpNormalSpeed() {
  if (level_over()) return;
  world().clock().set_time_scale(1);
}

void GamePlayUIManager::onClickPauseBtn() {
  if (level_over()) return;
  world().clock().set_time_scale(0);
  set_shown(pausePenal, true);
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowChartBoost();
}

void GamePlayUIManager::onClickResumeBtn() {
  if (level_over()) return;
  world().clock().set_time_scale(1);
  set_shown(pausePenal, false);
}

void GamePlayUIManager::OnClickOkObjectiveBtn() {
  set_shown(objectivePenal, false);
  set_shown(btnContainer, true);
}

void GamePlayUIManager::onClickSteeringOpptionBtn() {
  if (level_over()) return;
  set_shown(steeringPenal, true);
  world().clock().set_time_scale(0);
}

void GamePlayUIManager::onSteeringModeChosen() {
  set_shown(steeringPenal, false);
  if (level_over()) return;
  world().clock().set_time_scale(1);
}
