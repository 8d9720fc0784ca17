/*
 * Turns button presses, the back key and the stops' messages into changes of the level's widgets.
 * A press is put to LevelState first, and the click and the panel follow its answer, except that
 * the objective panel closes either way. For a stop, stop_ready brings up the door and speed-up
 * buttons, doors_opening removes the first and stop_closed the second. The last stop served
 * completes the level.
 */
#include "level/game_play_ui_manager.h"

#include <string>

#include "ads/ads_manager.h"
#include "level/game_play_sound_manager.h"
#include "level/level_end.h"
#include "level/level_state.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

namespace busline {

namespace {

// The level's buttons click when what they ask is taken (a refused one stays silent, as it changes
// nothing).
void click() {
  if (GamePlaySoundManager* sound = GamePlaySoundManager::Instance()) sound->button_click();
}

}  // namespace

void GamePlayUIManager::on_create() {
  if (!claim_instance(*this)) return;
  // Comes after the claim, so an instance whose claim failed does not listen to the stops.
  listen();
  if (AdsManager* ads = AdsManager::instance.get()) ads->HideBanner();
}

void GamePlayUIManager::start() {
  // Read once, so the label shows the cash held when the scene started.
  if (bl::Text* cash = cashText.get()) cash->text = std::to_string(progress::cash());
}

// Every control below asks the level's state first (level_state.h): what a button may do depends on
// the state, and only the state writes the time scale.

void GamePlayUIManager::update() {
  if (!world().input().back_pressed()) return;
  LevelState* state = level_state();
  if (!state) return;
  // The panel follows what back_key reports, not its own visibility, which keeps it in step with
  // the state.
  switch (state->back_key()) {
    case LevelState::BackKey::Paused:
      set_shown(pausePenal, true);
      break;  // no ad, unlike the button
    case LevelState::BackKey::Resumed:
      set_shown(pausePenal, false);
      break;
    case LevelState::BackKey::Ignored:
      break;
  }
}

void GamePlayUIManager::PointerDownSpeedUp() {
  if (LevelState* state = level_state(); state && state->speed_up_pressed()) click();
}

// The release is passed on without checking that the press was accepted; the state decides what it
// means.
void GamePlayUIManager::pointerUpNormalSpeed() {
  if (LevelState* state = level_state()) state->speed_up_released();
}

void GamePlayUIManager::onClickPauseBtn() {
  LevelState* state = level_state();
  // A refused pause ends here, before the click, the panel and the ad.
  if (!state || !state->pause()) return;
  click();
  set_shown(pausePenal, true);
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowChartBoost();
}

void GamePlayUIManager::onClickResumeBtn() {
  LevelState* state = level_state();
  if (!state || !state->resume()) return;
  click();
  set_shown(pausePenal, false);
}

void GamePlayUIManager::OnClickOkObjectiveBtn() {
  // Only the click depends on the state's answer. The panel still closes and the buttons still
  // appear on a refusal, so the player is not left behind the panel.
  if (LevelState* state = level_state(); state && state->objective_done()) click();
  set_shown(objectivePenal, false);
  set_shown(btnContainer, true);
}

void GamePlayUIManager::onClickSteeringOpptionBtn() {
  LevelState* state = level_state();
  if (!state || !state->open_steering()) return;
  click();
  set_shown(steeringPenal, true);
}

void GamePlayUIManager::onSteeringModeChosen() {
  LevelState* state = level_state();
  if (!state || !state->steering_chosen()) return;
  click();
  set_shown(steeringPenal, false);
}

// --- what the stops tell the level ---

void GamePlayUIManager::parking_bar(float fill) {
  if (bl::Image* bar = parkingBar.get()) {
    // Only a bar that is not showing is activated, so repeated fills just move the amount.
    if (!bar->object().active_in_hierarchy()) bar->object().set_active(true);
    bar->set_fill_amount(fill);
  }
}

void GamePlayUIManager::parking_bar_hidden() {
  if (bl::Image* bar = parkingBar.get()) bar->object().set_active(false);
}

void GamePlayUIManager::wrong_way(bool shown) {
  if (bl::Text* t = errorText.get()) {
    t->object().set_active(shown);
    // Hiding leaves the old words in place, since they are written again at the next showing.
    if (shown) t->text = "Wrong Parking";
  }
}

void GamePlayUIManager::stop_ready() {
  if (bl::Button* b = doorBtn.get()) b->object().set_active(true);
  if (bl::Button* b = speedUpbtn.get()) b->object().set_active(true);
  if (GamePlaySoundManager* sound = GamePlaySoundManager::Instance()) sound->stop_ready();
}

void GamePlayUIManager::doors_opening() {
  if (bl::Button* door = doorBtn.get()) door->object().set_active(false);
}

void GamePlayUIManager::stop_closed() {
  // Normal speed again, unless the level failed in this very frame or is paused.
  if (LevelState* state = level_state()) state->stop_done();
  // The state was asked for normal speed above, so ending the speed-up does not rely on the
  // button's release arriving after it is hidden.
  if (bl::Button* speed = speedUpbtn.get()) speed->object().set_active(false);
  if (GamePlaySoundManager* sound = GamePlaySoundManager::Instance()) {
    // The same clip source sounds at opening, played from GamePlayController::OnClickDoorOpenBtn.
    if (bl::AudioSource* door = sound->doorSound.get()) door->Play();
    sound->all_in();
  }
}

void GamePlayUIManager::last_stop_served() {
  complete_level();
}

}  // namespace busline
