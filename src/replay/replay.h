#pragma once
// One recorded run of a level: where it started from and, frame by frame, what reached the game (the
// drive inputs, the buttons pressed and let go, the back key, the holds of an ad or an unfocused
// window), with a check of the game's state now and then and how the run ended. Played back into the
// same scene from the same start, it runs the same frames to the same end. docs/replay.md has the file.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/game_clock.h"
#include "platform/core/input.h"
#include "platform/store/store.h"

namespace replay {

// Who played: only for the player's information.
enum class Driver : std::uint8_t { Player, Autopilot, Script };
enum class Outcome : std::uint8_t { Completed, Failed, Left };

struct SavedValue {
  std::string key;
  bl::Store::Kind kind = bl::Store::Kind::Int;
  std::int32_t i = 0;
  float f = 0;
  std::string s;
  bool operator==(const SavedValue&) const = default;
};

// A button by the names from a scene root down, each with its place among same-named siblings (roots:
// among the scene's roots, persistent objects left out).
struct PathStep {
  std::string name;
  std::uint32_t nth = 0;
  bool operator==(const PathStep&) const = default;
};
using ButtonPath = std::vector<PathStep>;

enum class EventKind : std::uint8_t { Drive, Back, Button, Hold, Check };

struct Event {
  std::uint32_t frame = 0;  // the level's frame, from 1
  EventKind kind = EventKind::Drive;
  bl::Input::Drive drive;    // Drive: from this frame on
  std::uint32_t button = 0;  // Button: index into Replay::buttons
  bl::ButtonEdge edge = bl::ButtonEdge::Down;
  bool between_frames = false;  // Button: made before the frame began (a script's), not in it
  bool on = false;              // Hold: from this frame on, at its end
  std::uint32_t check = 0;      // Check: the state's hash at the end of the frame
  bool operator==(const Event& o) const;
};

// The bus on the ground plane, for a ghost.
struct Pose {
  float x = 0, z = 0;
  float yaw = 0;  // degrees, 0 to 360
  bool operator==(const Pose&) const = default;
};

struct Result {
  Outcome outcome = Outcome::Left;
  std::string text;            // "completed", the failure's text, or "left"
  std::int32_t time_left = 0;  // whole seconds on the level clock
  float time_remaining = 0;    // the clock as it was, exactly
  std::int32_t cash_before = 0, cash_after = 0;
  std::uint32_t frames = 0;  // the level's last frame
  bool operator==(const Result&) const = default;
};

struct Replay {
  std::string game_version;
  std::vector<std::string> build_order;  // the scenes' names
  std::string scene;                     // the level scene's name
  std::string recorded_at;               // local time, "2025-03-01 17:04:55"; only for people
  Driver driver = Driver::Player;
  std::int32_t level = 1, bus = 1;
  std::int32_t control_mode = 0;
  bool kerb_drag = false;         // the world's kerbs dragged (files of format 1 hold none: off)
  bl::GameClock::State clock;     // at the frame boundary before the level's first frame
  std::vector<SavedValue> saved;  // the whole saved store as the level began
  std::vector<ButtonPath> buttons;
  std::vector<Event> events;          // in frame order
  std::uint32_t ghost_interval = 10;  // game time between poses, in sixtieths of a second
  std::vector<Pose> ghost;            // the bus at game time 0, 1, 2, ... intervals into the level
  Result result;
};

std::string_view to_string(Driver driver);
std::string_view to_string(Outcome outcome);

// The line the autopilot prints for a level: "level 3 bus 1: completed, 366 s left, cash 1156 -> 2188".
std::string result_line(int level, int bus, const Result& result);

}  // namespace replay
