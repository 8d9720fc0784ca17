/*
 * Ends a level by failure or completion. Both paths ask LevelState for the transition first and
 * touch the panels, progress and ads only if it is granted, so whichever comes first wins.
 */
#include "level/level_end.h"

#include <string>

#include "ads/ads_manager.h"
#include "level/game_play_controller.h"
#include "level/game_play_ui_manager.h"
#include "level/level_guide.h"
#include "level/level_state.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

namespace busline {

// False without a LevelState, and also once the player has left the level.
bool level_over() {
  LevelState* state = level_state();
  return state && state->over();
}

void fail_level(std::string_view reason) {
  LevelState* state = level_state();
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  // Checked before fail(), which stops game time: otherwise the game could freeze with no panel
  // up.
  if (!state || !ui) {
    bl::log::warning("Level failed ({}) with no level state or display to show it", reason);
    return;
  }
  if (!state->fail()) return;
  set_shown(ui->gameFailedPenal, true);
  if (bl::Text* text = ui->gameFailedText.get()) text->text = std::string(reason);
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowInterstitial_Admob();
}

void complete_level() {
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  GamePlayController* clock = GamePlayController::Instance();
  LevelState* state = level_state();
  // The display is tested first, so without one complete() is not called and the phase stays as it
  // was.
  if (!ui || !state || !state->complete()) return;  // a level ends once
  // The clock stops with the level: a completed level must not turn into "Time Elapsed" later.
  if (clock) clock->cancel_invoke("decreaseTimeRemaining");
  set_shown(ui->gameCompletePenal, true);
  // Levels count from 1, so this one is the last.
  if (progress::current_level() == progress::kLevelCount)
    if (bl::Button* next = ui->nextLevelBtn.get()) next->object().set_active(false);
  // Without a controller the level still completes, with 0 time remaining.
  progress::LevelResult r = progress::complete_level(clock ? clock->timeRemaining : 0);
  if (bl::Text* t = ui->timeBonusText.get()) t->text = std::to_string(r.time_bonus);
  if (bl::Text* t = ui->levelBonusText.get()) t->text = std::to_string(r.level_bonus);
  if (LevelGuide* guide = LevelGuide::Instance()) guide->show_total(r.time_bonus + r.level_bonus);
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowKestrelAd();
}

}  // namespace busline
