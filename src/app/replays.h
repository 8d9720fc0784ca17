#pragma once
// Replays in a run of the game (docs/replay.md). Every level played is recorded; a run that ended is kept
// in replays/ under the data directory when the game plays on the player's own store file (the newest
// 50, and the best run of each level and bus always), and its best time and stars go to the store. The
// end panels' Replay button plays the run that just ended, in the running game; `--replay FILE` plays
// one from a file.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/options.h"
#include "replay/level_watch.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/replay_components.h"

namespace bl {
class Store;
class World;
namespace render {
class FrontEnd;
}
}  // namespace bl

namespace busline {

// The level, as replays see it.
replay::LevelWatch level_watch();

class Replays : public replay::ReplayHost {
 public:
  // `folder`: where the runs are kept; empty keeps them in memory only.
  Replays(bl::World& world, bl::Store& store, std::filesystem::path folder, replay::Driver driver);
  ~Replays();
  Replays(const Replays&) = delete;
  Replays& operator=(const Replays&) = delete;

  replay::Recorder& recorder() { return recorder_; }
  // The run that ended last, if any.
  const replay::Replay* last() const { return last_ ? &*last_ : nullptr; }
  const std::filesystem::path& last_file() const { return last_file_; }

  // Plays the last run in the running game, from the end of this frame; false when there is none.
  bool play_last() override;
  bool replaying() const override { return watching_ || playing() || to_play_.has_value(); }
  // A replay from a file plays in this game (`--replay`): nothing is recorded, no ghost drives.
  void set_watching(bool watching);
  const replay::Replay* ghost_run(int level, int bus) override;
  // The replay playing in the game, or the one that played last; nullptr before any.
  const replay::Playback* playback() const { return playback_.get(); }
  bool playing() const { return playback_ && !playback_->over(); }
  // The viewer left the last replay before its end.
  bool left_early() const { return left_early_; }
  // The window's controls: P holds the replay, 1, 2 and 4 set its speed; its caption says so.
  // `plays_frames`: the window runs the frames (not a script), and gives a hook before each.
  void attach_window(bl::render::FrontEnd& window, bool plays_frames);

 private:
  void finished(replay::Replay run);
  void frame_end();

  bl::World& world_;
  bl::Store& store_;
  std::filesystem::path folder_;
  replay::Recorder recorder_;
  std::optional<replay::Replay> last_;
  std::filesystem::path last_file_;
  std::optional<replay::Replay> to_play_;
  // Best runs not kept in a file (a store in memory), and those read back for a ghost.
  std::map<std::string, replay::Replay> bests_;
  std::unique_ptr<replay::Playback> playback_;
  bool networks_taken_ = false;
  bool watching_ = false;
  bool left_early_ = false;
  int loads_when_over_ = -1;
  void* networks_ = nullptr;
  bl::render::FrontEnd* window_ = nullptr;
  bool window_plays_frames_ = false;
  int system_ = 0;
};

// The run's replays, for the panels' button (nullptr when there are none).
Replays* replays();
void set_replays(Replays* replays);

// The script observation `replay`: "none", "playing", "matched", "parted" or "left" (by the back key) for
// the game's last replay.
void register_replay_observation();

// `busline --replay FILE [--check]`: 0 when it played (with --check: when it ended as recorded), else 1.
int run_replay(bl::World& world, const AppOptions& options, bl::render::FrontEnd* window,
               const std::atomic<bool>& stop, std::ostream& out, std::ostream& err);

}  // namespace busline
