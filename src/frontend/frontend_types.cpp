/*
 * Describes four front-end components to the type registry: the main menu, the sound, the vehicle
 * showroom and the level selection. Each add call names a type, then chains its fields and
 * operations, pairing a string with a member pointer, so that data can set the fields and call the
 * operations by name. The compiler checks the pointers but not the strings, so renaming a member
 * leaves its string as it was, and changing a string breaks whatever data refers to it. Lifecycle
 * methods such as start and update are not listed among the operations.
 */
#include "frontend/frontend_types.h"

#include "frontend/level_selection_manager.h"
#include "frontend/main_menu_ui_manager.h"
#include "frontend/sound_manager.h"
#include "frontend/vehicle_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/data/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace busline {

void register_frontend_types(bl::TypeRegistry& registry) {
  // Several of these fields are used by other components through MainMenuUIManager::Instance():
  // SoundManager works on volumeBtn, volumeSlider and the two sprites, and LevelSelectionManager
  // fills loadingBar and switches loadingPenal. A value that data gives qualitySet does not last,
  // because update() rewrites it from the dropdown on every call. The name "ShowBanner" is also
  // the string that start() hands to invoke, so the two must stay the same.
  registry.add<MainMenuUIManager>("MainMenuUIManager")
      .field("busSelectionPenal", &MainMenuUIManager::busSelectionPenal)
      .field("startPenal", &MainMenuUIManager::startPenal)
      .field("levelSelectionPenal", &MainMenuUIManager::levelSelectionPenal)
      .field("loadingPenal", &MainMenuUIManager::loadingPenal)
      .field("settingPenal", &MainMenuUIManager::settingPenal)
      .field("exitPenal", &MainMenuUIManager::exitPenal)
      .field("volumeBtn", &MainMenuUIManager::volumeBtn)
      .field("_musicOnSprite", &MainMenuUIManager::_musicOnSprite)
      .field("_musicOffSprite", &MainMenuUIManager::_musicOffSprite)
      .field("volumeSlider", &MainMenuUIManager::volumeSlider)
      .field("loadingBar", &MainMenuUIManager::loadingBar)
      .field("busBuyBtn", &MainMenuUIManager::busBuyBtn)
      .field("BusLockImage", &MainMenuUIManager::BusLockImage)
      .field("busSelectBtn", &MainMenuUIManager::busSelectBtn)
      .field("notificationText", &MainMenuUIManager::notificationText)
      .field("CashTextBusPenal", &MainMenuUIManager::CashTextBusPenal)
      .field("cashTextLevelPenal", &MainMenuUIManager::cashTextLevelPenal)
      .field("busPriceText", &MainMenuUIManager::busPriceText)
      .field("speedBar", &MainMenuUIManager::speedBar)
      .field("steerBar", &MainMenuUIManager::steerBar)
      .field("performanceBar", &MainMenuUIManager::performanceBar)
      .field("engineBar", &MainMenuUIManager::engineBar)
      .field("speedText", &MainMenuUIManager::speedText)
      .field("steerText", &MainMenuUIManager::steerText)
      .field("performanceText", &MainMenuUIManager::performanceText)
      .field("engineText", &MainMenuUIManager::engineText)
      .field("qualityDropDown", &MainMenuUIManager::qualityDropDown)
      .field("qualitySet", &MainMenuUIManager::qualitySet)
      .operation("cashSet", &MainMenuUIManager::cashSet)
      .operation("ShowBanner", &MainMenuUIManager::ShowBanner)
      .operation("onClikStartBtn", &MainMenuUIManager::onClikStartBtn)
      .operation("BusSelectionBackToStartPenal", &MainMenuUIManager::BusSelectionBackToStartPenal)
      .operation("LevelSelectionBackToBusSelection", &MainMenuUIManager::LevelSelectionBackToBusSelection)
      .operation("onClickExitBtn", &MainMenuUIManager::onClickExitBtn)
      .operation("onClickConfirmExit", &MainMenuUIManager::onClickConfirmExit)
      .operation("onClcikCancelExit", &MainMenuUIManager::onClcikCancelExit)
      .operation("onClickSettingBtn", &MainMenuUIManager::onClickSettingBtn)
      .operation("onClickSettingPenalBackBtn", &MainMenuUIManager::onClickSettingPenalBackBtn)
      .operation("escFunctions", &MainMenuUIManager::escFunctions)
      .operation("RateUs", &MainMenuUIManager::RateUs)
      .operation("PrivacyPolicy", &MainMenuUIManager::PrivacyPolicy);

  // SoundManager::start() replaces _music with the saved switch, and _sound with the AudioSource
  // on its own object when there is one, so a _sound set by data stands only where the object has
  // none. Nothing looks up clickSound in that way: if it is left unset, _clickSound does nothing.
  registry.add<SoundManager>("SoundManager")
      .field("_sound", &SoundManager::_sound)
      .field("_music", &SoundManager::_music)
      .field("clickSound", &SoundManager::clickSound)
      .operation("onClickMusicOn", &SoundManager::onClickMusicOn)
      .operation("_clickSound", &SoundManager::_clickSound);

  // The at_least(0) bound applies to the field named just before it, totalVehicles. A field
  // inserted between the two would take the bound in its place.
  registry.add<VehicleManager>("VehicleManager")
      .field("vehicles", &VehicleManager::vehicles)
      .field("currntVehicle", &VehicleManager::currntVehicle)
      .field("totalVehicles", &VehicleManager::totalVehicles)
      .at_least(0)
      .field("vehicleCounter", &VehicleManager::vehicleCounter)
      .field("barFillingStart", &VehicleManager::barFillingStart)
      .field("busNameText", &VehicleManager::busNameText)
      .field("busInfoText", &VehicleManager::busInfoText)
      .operation("onclickNextVehicleBtn", &VehicleManager::onclickNextVehicleBtn)
      .operation("onclickPreviousVehicleBtn", &VehicleManager::onclickPreviousVehicleBtn)
      .operation("onClickVehicleUnlocked", &VehicleManager::onClickVehicleUnlocked)
      .operation("vehicleSelectClick", &VehicleManager::vehicleSelectClick)
      .operation("checkVehicleLockOrUnLock", &VehicleManager::checkVehicleLockOrUnLock)
      .operation("wait", &VehicleManager::wait);

  // `async` is the load request itself: there is nothing for data to set in it.
  registry.add<LevelSelectionManager>("LevelSelectionManager")
      .field("check", &LevelSelectionManager::check)
      .field("Levels", &LevelSelectionManager::Levels)
      .field("loadFailedText", &LevelSelectionManager::loadFailedText)
      .operation("onClickLevelBtn", &LevelSelectionManager::onClickLevelBtn)
      .operation("LoadMyScreen", &LevelSelectionManager::LoadMyScreen);
}

}  // namespace busline
