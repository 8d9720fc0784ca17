/*
 * Turns what was queued between frames into one frame's input, calling the tap last so it sees the
 * settled state.
 */
#include "platform/core/input.h"

namespace bl {

std::vector<Input::PointerEvent> Input::begin_frame() {
  back_pressed_ = back_queued_;
  back_queued_ = false;
  if (back_pressed_ && back_taker_ && back_taker_()) back_pressed_ = false;
  std::vector<PointerEvent> events;
  events.swap(queued_);
  if (tap_) tap_->frame_input(*this);
  return events;
}

}  // namespace bl
