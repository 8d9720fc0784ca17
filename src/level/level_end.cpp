#include "level/level_end.h"

#include <string>

#include "ads/ads_manager.h"
#include "level/game_play_ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

bool level_over() {
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  if (!ui) return false;
  bl::Object* failed = ui->gameFailedPenal.get();
  bl::Object* complete = ui->gameCompletePenal.get();
  return (failed && failed->active_in_hierarchy()) || (complete && complete->active_in_hierarchy());
}

void fail_level(std::string_view reason) {
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  if (!ui) {
    bl::log::warning("Level failed (" + std::string(reason) + ") with no heads-up display to show it");
    return;
  }
  if (level_over()) return;
  ui->world().clock().set_time_scale(0);
  if (bl::Object* panel = ui->gameFailedPenal.get()) panel->set_active(true);
  if (bl::Text* text = ui->gameFailedText.get()) text->text = std::string(reason);
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowInterstitial_Admob();
}
