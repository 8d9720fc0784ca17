#pragma once
// Turns the wall clock into whole game frames: the game always steps 1/60 s at a time, however fast the
// window draws. A slow frame is caught up by a few steps, never more, and never faster than real time.

#include "platform/core/flicks.h"

namespace bl::render {

class FramePacer {
 public:
  static constexpr int kMaxCatchUp = 4;

  // `real` is the wall time since the last call. Returns the game frames due now. While not `running`
  // (no focus, minimised) nothing is due and nothing builds up for later.
  int advance(Flicks real, bool running);
  Flicks owed() const { return owed_; }

 private:
  Flicks owed_ = 0;
};

}  // namespace bl::render
