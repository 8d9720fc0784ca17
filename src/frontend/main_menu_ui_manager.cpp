/*
 * Runs the main menu: which panel is visible, what the back key does, the quality level and the
 * cash labels. Button operations switch panels directly, and escFunctions works out the current
 * panel from what is shown, so no separate state has to be kept in step. The quality choice flows
 * from the saved progress to the dropdown in start(), then from the dropdown to the app in each
 * update(), and back to the progress when the settings panel is left by its back button.
 */
#include "frontend/main_menu_ui_manager.h"

#include <string>

#include "ads/ads_manager.h"
#include "frontend/vehicle_manager.h"
#include "platform/core/world.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/shown.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

namespace busline {

namespace {

// Used on each way into the bus selection, so that the panel does not appear without its vehicle.
void show_current_vehicle() {
  if (VehicleManager* vehicles = VehicleManager::Instance()) bl::set_shown(vehicles->currntVehicle, true);
}

}  // namespace

void MainMenuUIManager::on_create() {
  // An object that fails to claim the instance leaves the clock alone.
  if (!claim_instance(*this)) return;
  // A level left from its pause or failure panel leaves the clock stopped.
  world().clock().set_time_scale(1);
}

void MainMenuUIManager::start() {
  cashSet();
  bl::Dropdown* dropdown = qualityDropDown.get();
  if (progress::init_quality_first_run() && dropdown) dropdown->set_value(0);
  const bool high = progress::quality_is_high();
  apply_quality(high);
  // The dropdown must show the saved choice before the first update(), which applies whatever the
  // dropdown holds and would otherwise override it.
  if (dropdown) dropdown->set_value(high ? 1 : 0);
  invoke("ShowBanner", 0.5);
}

void MainMenuUIManager::update() {
  const bl::Dropdown* dropdown = qualityDropDown.get();
  // Without a dropdown the quality is low, and qualitySet becomes 0.
  const bool high = dropdown && dropdown->value != 0;
  apply_quality(high);
  qualitySet = high ? 1 : 0;
  if (world().input().back_pressed()) escFunctions();
}

void MainMenuUIManager::apply_quality(bool high) {
  const int level = high ? 3 : 1;
  // Expensive changes stall a frame: apply them when the level changes, not every frame.
  bl::AppServices& app = world().app();
  // Switching from low to high asks for level 3 while the app is at 1, so it is applied once;
  // later frames find 3 and skip it. The second test repeats the call when the level already
  // matches but was last set without the expensive changes.
  if (app.quality_level() != level || !app.last_apply_expensive_changes())
    app.set_quality_level(level, /*apply_expensive_changes=*/true);
}

void MainMenuUIManager::cashSet() {
  const std::string cash = std::to_string(progress::cash());
  if (bl::Text* t = CashTextBusPenal.get()) t->text = cash;
  if (bl::Text* t = cashTextLevelPenal.get()) t->text = cash;
}

void MainMenuUIManager::ShowBanner() {
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowBanner();
}

void MainMenuUIManager::onClikStartBtn() {
  bl::set_shown(startPenal, false);
  bl::set_shown(busSelectionPenal, true);
  show_current_vehicle();
  // Tells the showroom to start filling its bars, now that their panel is visible.
  if (VehicleManager* vehicles = VehicleManager::Instance()) vehicles->barFillingStart = true;
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowInterstitial_FB();
}

void MainMenuUIManager::BusSelectionBackToStartPenal() {
  bl::set_shown(busSelectionPenal, false);
  bl::set_shown(startPenal, true);
}

void MainMenuUIManager::LevelSelectionBackToBusSelection() {
  bl::set_shown(busSelectionPenal, true);
  bl::set_shown(levelSelectionPenal, false);
  show_current_vehicle();
}

void MainMenuUIManager::onClickExitBtn() {
  bl::set_shown(exitPenal, true);
}
void MainMenuUIManager::onClickConfirmExit() {
  world().app().quit();
}
void MainMenuUIManager::onClcikCancelExit() {
  bl::set_shown(exitPenal, false);
}
void MainMenuUIManager::onClickSettingBtn() {
  bl::set_shown(settingPenal, true);
}

void MainMenuUIManager::onClickSettingPenalBackBtn() {
  bl::set_shown(settingPenal, false);
  // Stores the value from the latest update(), which has already applied it; only the saving
  // happens here.
  progress::save_quality(qualitySet);
}

// Goes one step back. The start panel is tested first: there the key closes the settings if they
// are open, and otherwise opens or closes the exit question. From the levels it returns to the
// buses, and from the buses to the start. With none of these panels shown, as during loading, it
// does nothing.
void MainMenuUIManager::escFunctions() {
  if (bl::is_shown(startPenal)) {
    // Only the settings back button saves the quality choice.
    if (bl::is_shown(settingPenal))
      bl::set_shown(settingPenal, false);
    else
      bl::set_shown(exitPenal, !bl::is_shown(exitPenal));
  } else if (bl::is_shown(levelSelectionPenal)) {
    bl::set_shown(levelSelectionPenal, false);
    bl::set_shown(busSelectionPenal, true);
    show_current_vehicle();
  } else if (bl::is_shown(busSelectionPenal)) {
    bl::set_shown(busSelectionPenal, false);
    bl::set_shown(startPenal, true);
  }
}

void MainMenuUIManager::RateUs() {
  if (AdsManager* ads = AdsManager::instance.get()) ads->RateUs();
}

void MainMenuUIManager::PrivacyPolicy() {
  if (AdsManager* ads = AdsManager::instance.get()) ads->PrivacyPolicy();
}

}  // namespace busline
