#pragma once
// The game clock: real time times the global time scale, counted in flicks so it never drifts. One
// frame advances it once; the fixed physics steps are carved out of the scaled time that has built up.

#include <cstdint>

#include "platform/core/flicks.h"

namespace bl {

class GameClock {
 public:
  float time_scale() const { return time_scale_; }
  // Negative or non-finite scales are refused (kept at the old value) with a warning.
  void set_time_scale(float scale);

  // Seconds of game time this frame; inside a fixed step, the fixed step's length.
  float delta_time() const {
    return in_fixed_step_ ? fixed_delta_time() : static_cast<float>(to_seconds(scaled_delta_));
  }
  float unscaled_delta_time() const { return static_cast<float>(to_seconds(unscaled_delta_)); }
  float fixed_delta_time() const { return static_cast<float>(to_seconds(kFixedStepFlicks)); }

  double time() const { return to_seconds(game_time_); }
  double unscaled_time() const { return to_seconds(unscaled_time_); }
  Flicks game_flicks() const { return game_time_; }
  Flicks unscaled_flicks() const { return unscaled_time_; }
  Flicks scaled_delta_flicks() const { return scaled_delta_; }

  std::int64_t frame_count() const { return frame_count_; }
  bool in_fixed_step() const { return in_fixed_step_; }
  // Whether game time moved this frame: routines and delayed calls only run in such frames.
  bool advanced() const { return scaled_delta_ > 0; }

  // What the clock carries from frame to frame. A replay starts its level from the state the recorded
  // run started from: the fixed steps then fall in the same frames.
  struct State {
    Flicks game_time = 0;
    Flicks unscaled_time = 0;
    Flicks fixed_pending = 0;
    std::int64_t frame_count = 0;
    float time_scale = 1.0f;
    bool operator==(const State&) const = default;
  };
  State state() const { return {game_time_, unscaled_time_, fixed_pending_, frame_count_, time_scale_}; }
  // The state before this frame began, read before its fixed steps: what the frame boundary looked
  // like (with the time scale as it is now).
  State state_before_frame() const {
    return {game_time_ - scaled_delta_, unscaled_time_ - unscaled_delta_, fixed_pending_ - scaled_delta_,
            frame_count_ - 1, time_scale_};
  }
  // Between frames only.
  void restore(const State& state);

  // --- driven by the world's frame loop ---
  void begin_frame(Flicks real_delta);
  bool take_fixed_step();  // true while a whole fixed step of game time is waiting
  void set_in_fixed_step(bool on) { in_fixed_step_ = on; }

 private:
  float time_scale_ = 1.0f;
  Flicks scaled_delta_ = 0;
  Flicks unscaled_delta_ = 0;
  Flicks game_time_ = 0;
  Flicks unscaled_time_ = 0;
  Flicks fixed_pending_ = 0;
  std::int64_t frame_count_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace bl
