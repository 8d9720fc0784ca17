#pragma once
// Records every level played in a world, by whoever plays it: from the frame the level scene comes in
// to the frame it ends (completed, failed or left), what reached the game in each frame, as Input
// hands it out and as buttons are pressed, let go and clicked. It only reads: recording changes no
// result. Runs of the same process one after another are recorded one after another.

#include <functional>
#include <memory>
#include <string>

#include "replay/level_watch.h"
#include "replay/replay.h"

namespace bl {
class World;
}

namespace replay {

class Recorder {
 public:
  // Hooks itself into `world`'s input and frame; `world` must outlive it.
  Recorder(bl::World& world, LevelWatch watch, std::string game_version);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Who plays the runs that start from now on.
  void set_driver(Driver driver);
  // Each run, once it ended (or was cut short by finish()).
  void set_on_finished(std::function<void(Replay)> on_finished);
  // While paused (a replay plays) nothing is recorded; a run under way is dropped.
  void set_paused(bool paused);
  bool recording() const;
  // Ends a run under way as left, at its last frame: the game stops.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace replay
