#include "level/level_end.h"

#include <string>

#include "ads/ads_manager.h"
#include "level/game_play_ui_manager.h"
#include "level/level_state.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"

bool level_over() {
  LevelState* state = level_state();
  return state && state->over();
}

void fail_level(std::string_view reason) {
  LevelState* state = level_state();
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  if (!state || !ui) {
    bl::log::warning("Level failed (" + std::string(reason) + ") with no level state or display to show it");
    return;
  }
  if (!state->fail()) return;
  set_shown(ui->gameFailedPenal, true);
  if (bl::Text* text = ui->gameFailedText.get()) text->text = std::string(reason);
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowInterstitial_Admob();
}
