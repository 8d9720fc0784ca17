#pragma once
// The level scene's heads-up display: every widget of the scene, the pause, resume, speed-up, objective
// and steering-option buttons, and the device's back key.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"

namespace bl {
class Button;
class Image;
class Text;
}  // namespace bl

class GamePlayUIManager : public bl::Component, public bl::SceneSingleton<GamePlayUIManager> {
 public:
  bl::Handle<bl::Image> parkingBar;
  bl::Handle<bl::Text> errorText;
  bl::Handle<bl::Text> timerText;
  bl::Handle<bl::Text> levelNoText;
  bl::Handle<bl::Text> gameFailedText;
  bl::Handle<bl::Button> doorBtn;
  bl::Handle<bl::Button> speedUpbtn;
  bl::Handle<bl::Button> nextLevelBtn;
  bl::Handle<bl::Object> pausePenal;
  bl::Handle<bl::Object> gameCompletePenal;
  bl::Handle<bl::Object> objectivePenal;
  bl::Handle<bl::Object> btnContainer;
  bl::Handle<bl::Object> steeringPenal;
  bl::Handle<bl::Object> gameFailedPenal;
  bl::Handle<bl::Text> timeBonusText;
  bl::Handle<bl::Text> levelBonusText;
  bl::Handle<bl::Text> cashText;

  void on_create() override;
  void start() override;
  void update() override;

  void PointerDownSpeedUp();
  void pointerUpNormalSpeed();
  void onClickPauseBtn();
  void onClickResumeBtn();
  void OnClickOkObjectiveBtn();
  void onClickSteeringOpptionBtn();
  // What follows a choice in the steering panel (the vehicle controls call it): close it and run again.
  void onSteeringModeChosen();
};

// Shows or hides an object that a field may leave unset.
void set_shown(const bl::Handle<bl::Object>& object, bool shown);
bool is_shown(const bl::Handle<bl::Object>& object);
