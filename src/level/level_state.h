#pragma once
// The level's state, and the one writer of the level scene's time scale. Every control that pauses,
// resumes, speeds up or ends the level asks here first; what it may do follows from the state, never
// from which panel happens to be up. The panels only show the state.
//
//   state              time scale    how it is left
//   Objective          1 (2 held)    the objective's OK button -> Playing
//   Playing            1 (2 held)    pause, back key -> Paused; steering button -> ChoosingSteering
//   Paused             0             resume, back key -> the state it paused (ChoosingSteering resumes as
//                                    Playing, with its panel still open)
//   ChoosingSteering   0             a mode chosen -> Playing
//   Failed             0             only by leaving (home, restart)
//   Completed          1             only by leaving (home, restart, next level)
//
// On top of any of them, holds from outside the level (a full-screen ad, the window out of focus) stop
// game time while they last; the level goes on in the same state when they end. docs/level-state.md has
// the whole table of transitions.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/scene_singleton.h"

namespace busline {

enum class LevelPhase { Objective, Playing, Paused, ChoosingSteering, Failed, Completed, Left };

std::string_view to_string(LevelPhase phase);

// Holds from outside the level, as bits.
enum LevelHold : std::uint8_t { kHoldNone = 0, kHoldFullScreenAd = 1, kHoldUnfocused = 2 };

class LevelState : public bl::Component, public bl::SceneSingleton<LevelState> {
 public:
  void on_create() override;
  void start() override;
  void on_destroy() override;

  LevelPhase phase() const { return phase_; }
  std::string phase_name() { return std::string(to_string(phase_)); }
  // The phase a pause returns to.
  LevelPhase paused_from() const { return resume_to_; }
  bool speed_up_held() const { return speed_up_; }
  std::uint8_t holds() const { return holds_; }
  bool held() const { return holds_ != kHoldNone; }
  // Failed or completed: nothing of the level runs again until the player leaves.
  bool over() const { return phase_ == LevelPhase::Failed || phase_ == LevelPhase::Completed; }
  // What the time scale is in this state.
  float time_scale() const;

  // The transitions. Each returns whether it was taken; a refused one changes nothing, and the caller
  // leaves its panels, sounds and ads alone.
  bool objective_done();
  bool pause();
  bool resume();
  bool open_steering();
  bool steering_chosen();
  // The speed-up button pressed and let go. A press is refused while the game is frozen; a release is
  // always taken, and runs the game at normal speed only where it was running.
  bool speed_up_pressed();
  bool speed_up_released();
  // The back key: pauses or resumes where it may.
  enum class BackKey { Ignored, Paused, Resumed };
  BackKey back_key();
  // The last walker of a stop arrived: the bus is released and a held speed-up ends.
  void stop_done();
  bool fail();
  bool complete();
  // The player leaves the level: restart and next level run the clock at 1 for the load, home leaves it.
  void leave(bool run_clock);

  // Holds from outside; re-read at the end of every frame as well, so game time never moves under an ad.
  void set_hold(LevelHold hold, bool on);
  void poll_holds();

 private:
  void apply();

  LevelPhase phase_ = LevelPhase::Playing;
  LevelPhase resume_to_ = LevelPhase::Playing;
  bool speed_up_ = false;
  std::uint8_t holds_ = kHoldNone;
  int system_ = 0;
};

// The level's state owner, or nullptr outside a level scene.
inline LevelState* level_state() {
  return LevelState::Instance();
}

}  // namespace busline
