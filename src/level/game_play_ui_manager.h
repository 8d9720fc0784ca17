#pragma once
// The level scene's heads-up display: every widget of the scene, the pause, resume, speed-up, objective
// and steering-option buttons, and the device's back key. It listens to the stops (StopEvents) and shows
// what they tell it.

#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"
#include "platform/ui/shown.h"
#include "stops/stop_events.h"

namespace bl {
class Button;
class Image;
class Text;
}  // namespace bl

namespace busline {

class GamePlayUIManager : public StopEvents, public bl::SceneSingleton<GamePlayUIManager> {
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

  // What the stops tell the level.
  void parking_bar(float fill) override;
  void parking_bar_hidden() override;
  void wrong_way(bool shown) override;
  void stop_ready() override;
  void doors_opening() override;
  void stop_closed() override;
  void last_stop_served() override;
};

using bl::is_shown;
using bl::set_shown;

}  // namespace busline
