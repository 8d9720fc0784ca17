#pragma once
// The main menu: its panels and the back key, the quality setting, the cash labels, and every widget that
// the showroom and the level selection write to.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"

namespace bl {
class Button;
class Dropdown;
class Image;
class Slider;
class Text;
}  // namespace bl

namespace busline {

class MainMenuUIManager : public bl::Component, public bl::SceneSingleton<MainMenuUIManager> {
 public:
  bl::Handle<bl::Object> busSelectionPenal;
  bl::Handle<bl::Object> startPenal;
  bl::Handle<bl::Object> levelSelectionPenal;
  bl::Handle<bl::Object> loadingPenal;
  bl::Handle<bl::Object> settingPenal;
  bl::Handle<bl::Object> exitPenal;
  bl::Handle<bl::Button> volumeBtn;
  std::string _musicOnSprite;
  std::string _musicOffSprite;
  bl::Handle<bl::Slider> volumeSlider;
  bl::Handle<bl::Image> loadingBar;
  bl::Handle<bl::Button> busBuyBtn;
  bl::Handle<bl::Image> BusLockImage;
  bl::Handle<bl::Button> busSelectBtn;
  bl::Handle<bl::Text> notificationText;
  bl::Handle<bl::Text> CashTextBusPenal;
  bl::Handle<bl::Text> cashTextLevelPenal;
  bl::Handle<bl::Text> busPriceText;
  bl::Handle<bl::Image> speedBar;
  bl::Handle<bl::Image> steerBar;
  bl::Handle<bl::Image> performanceBar;
  bl::Handle<bl::Image> engineBar;
  bl::Handle<bl::Text> speedText;
  bl::Handle<bl::Text> steerText;
  bl::Handle<bl::Text> performanceText;
  bl::Handle<bl::Text> engineText;
  bl::Handle<bl::Dropdown> qualityDropDown;
  int qualitySet = 0;  // the dropdown's choice as saved: 0 low, 1 high

  void on_create() override;
  void start() override;
  void update() override;

  void cashSet();
  void ShowBanner();
  void onClikStartBtn();
  void BusSelectionBackToStartPenal();
  void LevelSelectionBackToBusSelection();
  void onClickExitBtn();
  void onClickConfirmExit();
  void onClcikCancelExit();
  void onClickSettingBtn();
  void onClickSettingPenalBackBtn();
  void escFunctions();
  void RateUs();
  void PrivacyPolicy();

 private:
  void apply_quality(bool high);
};

}  // namespace busline
