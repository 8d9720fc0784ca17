#pragma once
// The components replays, best times and the ghost add to the game's scenes (registered by
// register_replay_types): the level's star thresholds, the end panels' Replay button and stars, the
// level selection's stars, the settings' ghost switch and the ghost bus itself.

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "replay/replay.h"

namespace bl {
class TypeRegistry;
}

namespace replay {

// What the components ask of the running game; the application answers (nullptr: no replays).
class ReplayHost {
 public:
  virtual ~ReplayHost() = default;
  // The panels' Replay button: plays the run that just ended. False when there is none.
  virtual bool play_last() = 0;
  // A replay is playing: what the level shows belongs to it, not to the player.
  virtual bool replaying() const = 0;
  // The run a ghost drives on this level with this bus: the level and bus's best, else the level's
  // best with any bus; nullptr when there is none.
  virtual const Replay* ghost_run(int level, int bus) = 0;
};
ReplayHost* host();
void set_host(ReplayHost* host);

// In a level's data: the seconds left on the clock that earn three stars and two (set from the
// autopilot's own time); a completed level earns one at least.
class LevelStars : public bl::Component {
 public:
  int twoStars = 0;
  int threeStars = 0;
};
// The active level's thresholds, as stars for `time_left`; 1 when the level has none.
int stars_in_level(bl::World& world, int time_left);

// On the completion panel's row of stars (a Text): the run's stars, and its "New best!" label.
// With the label shown the two are centred as one row: both move left by kNewBestShift layout pixels.
inline constexpr float kNewBestShift = 110;  // half the label's width at its size, and the gap before it
class RunStars : public bl::Component {
 public:
  bl::Handle<bl::Object> newBest;
  void show(int stars, bool new_best);

 private:
  bool placed_ = false;  // the layouts' own places below were taken
  float stars_x_[2] = {}, label_x_[2] = {};
};
// "★★☆" for 2.
std::string star_text(int stars);

class ReplayButton : public bl::Component {
 public:
  void Play();
};

// On the level selection's panel of level buttons: under each open level, the stars it was completed
// with (an empty row until it is). A level button is open while its "lock" child is hidden.
class LevelSelectionStars : public bl::Component {
 public:
  void on_enable() override;
  void update() override;

 private:
  std::vector<int> stars_;
};

// The settings' ghost button: its "On"/"Off" label follows the saved setting.
class GhostSwitch : public bl::Component {
 public:
  bl::Handle<bl::Object> label;
  void on_enable() override;
  void Toggle();
};

// In the level scene: while the ghost is on and the level has a best run, a see-through bus drives that
// run by the game time since the level began. No collider, not on the minimap; in a replay it stays away.
class GhostBus : public bl::Component {
 public:
  bool following = false;  // it drives a run (for scripts)

  void start() override;
  void update() override;

 private:
  void place();
  std::vector<Pose> poses_;
  std::uint32_t interval_ = 10;
  std::int64_t start_flicks_ = 0;
  bl::Handle<bl::Object> body_;
};

void register_replay_types(bl::TypeRegistry& registry);

}  // namespace replay
