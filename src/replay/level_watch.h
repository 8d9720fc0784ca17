#pragma once
// What recording and playing back need to know of the level, told by the game: the replay library
// sits below the level's code and does not include it.

#include <cstdint>
#include <functional>
#include <string>

#include "replay/replay.h"

namespace bl {
class Object;
class World;
}  // namespace bl

namespace replay {

enum class LevelPhase { Running, Completed, Failed, Left };

struct LevelWatch {
  // The running scene is a level (its state is there).
  std::function<bool()> in_level;
  std::function<LevelPhase()> phase;
  // The level clock, in seconds.
  std::function<float()> time_remaining;
  // Why the level failed, as its panel says.
  std::function<std::string()> failure_text;
  // The bus being driven; nullptr when there is none.
  std::function<bl::Object*()> bus;
};

// Frames between two checks of the state in a recording.
inline constexpr std::uint32_t kCheckInterval = 30;

// A hash of what the run has come to: the game time since the level began, the level clock, the cash
// and the bus's place.
std::uint32_t state_check(bl::World& world, const LevelWatch& watch, std::int64_t level_start_flicks);
// The bus on the ground plane, for a ghost; {} without one.
Pose bus_pose(const LevelWatch& watch);

}  // namespace replay
