#pragma once
// The path walker of a walking character or a car.

#include "platform/core/component.h"

class splineMove : public bl::Component {
 public:
  // Stops walking until Resume; a positive time resumes by itself after that many seconds.
  void Pause(float seconds = 0);
  void Resume();
  bool paused() const { return paused_; }

 private:
  bool paused_ = false;
};
