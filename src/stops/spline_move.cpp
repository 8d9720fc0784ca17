/*
 * Keeps a walker's pause flag; Resume() also drops a pending timed resume, which could otherwise
 * cut a later pause short.
 */
#include "stops/spline_move.h"

void splineMove::Pause(float seconds) {
  paused_ = true;
  if (seconds > 0) invoke("Resume", seconds);
}

void splineMove::Resume() {
  paused_ = false;
  cancel_invoke("Resume");
}
