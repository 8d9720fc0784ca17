#include "render/frame_pacer.h"

namespace bl::render {

int FramePacer::advance(Flicks real, bool running) {
  if (!running || real < 0) {
    owed_ = 0;
    return 0;
  }
  owed_ += real;
  Flicks due = owed_ / kFrameFlicks;
  if (due > kMaxCatchUp) {
    // A stall (a load, a dragged window) is dropped rather than raced through.
    owed_ %= kFrameFlicks;
    return kMaxCatchUp;
  }
  owed_ -= due * kFrameFlicks;
  return static_cast<int>(due);
}

}  // namespace bl::render
