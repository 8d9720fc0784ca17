#pragma once
// Plays a recorded run back in a world: puts the world where the recording started (the saved store
// as it was, in a store of its own; the clock; the control mode), brings in the level scene, and then
// gives every frame what reached the game in it, ignoring what the devices give meanwhile. At the end
// of each frame it checks the state against the recording, and it knows the run ended as recorded
// when it ends in the same frame with the same result, time left and cash.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "replay/level_watch.h"
#include "replay/replay.h"

namespace bl {
class World;
}

namespace replay {

// Whether `replay` can play in this game: its version, its scenes, its level and bus. "" or why not.
std::string why_not_playable(const bl::World& world, const Replay& replay, std::string_view game_version);

class Playback {
 public:
  enum class Status { Playing, Matched, Parted };
  struct Options {
    // The whole clock, frame count and unscaled time too: for a fresh world. A running game keeps the
    // two (its ads and sounds run on them); the level only sees the game time and the fixed steps.
    bool whole_clock = true;
    // Someone calls before_frame() before each frame; otherwise a script's presses between frames are
    // given at the end of the frame before.
    bool boundary_hook = false;
    // Called once, in the frame it ended (matched or parted), after it let go of the world.
    std::function<void()> on_over;
  };

  Playback(bl::World& world, LevelWatch watch, Replay replay, Options options);
  Playback(bl::World& world, LevelWatch watch, Replay replay)
      : Playback(world, std::move(watch), std::move(replay), Options{}) {}
  // Lets go of the world: its store, its focus and its frame hooks are as they were.
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // The world as the recording started, and the level scene: `now`, between frames, built and put in
  // place at once; otherwise, at a frame's end (its FrameEnd phase), put in place at the end of that
  // frame. False with why when the scene cannot be loaded.
  bool start(bool now, std::string& why_not);
  // Before each frame, with Options::boundary_hook.
  void before_frame();

  Status status() const;
  bool over() const { return status() != Status::Playing; }
  // What parted: "at frame 1234: ...".
  const std::string& parting() const;
  std::uint32_t parted_at() const;
  // The level's frame last played.
  std::uint32_t frame() const;
  // How the run ended here (once over).
  const Result& result() const;
  const Replay& replay() const;
  // The back key came from a device while it played: the viewer wants out.
  bool viewer_pressed_back() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace replay
