#pragma once
// The autopilot: plays the running level as a careful player would, through the same inputs a player has
// (the driving controls and the HUD's buttons; nothing is moved by hand). It follows the level's route,
// slows for pedestrians and traffic ahead, stops with the bus's centre on each zone's centre, holds still
// while the parking bar fills, presses the door button, waits for the passengers and drives on.
//
// It runs once a frame in the platform-events phase, before the frame's input step, so what it decides
// drives that very frame. Between levels (or outside the level scene) it does nothing.

#include <memory>
#include <string>

namespace bl {
class World;
}

namespace autopilot {

enum class Outcome { Waiting, Driving, Completed, Failed };

class Autopilot {
 public:
  explicit Autopilot(bl::World& world);
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Off: the controls are let go and left to the player.
  void set_enabled(bool on);
  bool enabled() const;

  // Forget how the last level ended: a new one has just been loaded.
  void begin_level();

  // How the level it last drove ended, and the failure text if it failed.
  Outcome outcome() const;
  const std::string& failure_text() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The process's autopilot, for the script command that switches it (nullptr when there is none).
Autopilot* current();
void set_current(Autopilot* autopilot);

}  // namespace autopilot
