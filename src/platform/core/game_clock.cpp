#include "platform/core/game_clock.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"

namespace bl {

namespace {
// A frame longer than this (a debugger stop, a stalled disk) is clipped, so the game does not try to
// catch up on seconds of physics in one go.
constexpr Flicks kMaxFrameFlicks = kFlicksPerSecond / 3;
}  // namespace

void GameClock::set_time_scale(float scale) {
  if (!std::isfinite(scale) || scale < 0) {
    log::warning("Time scale {:f} refused: it must be 0 or more", scale);
    return;
  }
  time_scale_ = scale;
}

void GameClock::begin_frame(Flicks real_delta) {
  if (real_delta < 0) real_delta = 0;
  if (real_delta > kMaxFrameFlicks) real_delta = kMaxFrameFlicks;
  ++frame_count_;
  unscaled_delta_ = real_delta;
  unscaled_time_ += real_delta;
  scaled_delta_ =
      time_scale_ == 1.0f ? real_delta : std::llround(static_cast<double>(real_delta) * time_scale_);
  game_time_ += scaled_delta_;
  fixed_pending_ += scaled_delta_;
}

void GameClock::restore(const State& state) {
  game_time_ = state.game_time;
  unscaled_time_ = state.unscaled_time;
  fixed_pending_ = state.fixed_pending;
  frame_count_ = state.frame_count;
  time_scale_ = state.time_scale;
  scaled_delta_ = 0;
  unscaled_delta_ = 0;
}

bool GameClock::take_fixed_step() {
  if (fixed_pending_ < kFixedStepFlicks) return false;
  fixed_pending_ -= kFixedStepFlicks;
  return true;
}

}  // namespace bl
