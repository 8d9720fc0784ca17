#pragma once
// The level controller: applies the quality, activates the chosen bus, runs the level clock and carries
// out the home, restart, next-level and door buttons.

#include <limits>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"

namespace busline {

class GamePlayController : public bl::Component, public bl::SceneSingleton<GamePlayController> {
 public:
  bl::Handle<bl::Object> vehicles;        // child k is bus k + 1
  bl::Handle<bl::Object> currentVehicle;  // the bus being driven
  float timeRemaining = 0;                // whole seconds
  float minuts = 0;
  float seconds = 0;

  void on_create() override;
  void start() override;
  void update() override;

  void OnClickHomeBtn();
  void onClickRestartLevel();
  void onClickNextLevelBtn();
  void OnClickDoorOpenBtn();
  void decreaseTimeRemaining();

 private:
  // The timer's text as last built and what it was built from: built again only when they changed.
  std::string timer_text_;
  float timer_minuts_ = std::numeric_limits<float>::quiet_NaN();
  float timer_seconds_ = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace busline
