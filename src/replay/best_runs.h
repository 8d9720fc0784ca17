#pragma once
// Best times and stars, kept in the saved store in tables of their own (the saved keys stay as they
// are), and the replays folder under the data directory.
//
//   best_times   key "LEVEL/BUS"   number: the most seconds left on the level clock   text: its replay file
//   level_stars  key "LEVEL"       number: the most stars the level was completed with (1 to 3)

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "replay/replay.h"

namespace bl {
class Store;
}

namespace replay {

inline constexpr std::size_t kKeptRuns = 50;
inline constexpr std::string_view kBestTimes = "best_times";
inline constexpr std::string_view kLevelStars = "level_stars";

// 1 to 3 for a completed run: three from `three_stars` seconds left, two from `two_stars`.
int stars_for(int time_left, int two_stars, int three_stars);

struct BestRun {
  int level = 0, bus = 0;
  int time_left = 0;
  std::string file;  // in the replays folder; empty when the run was not kept
};
std::optional<BestRun> best_run(const bl::Store& store, int level, int bus);
// The level's best over every bus (the lowest bus on a tie).
std::optional<BestRun> best_run(const bl::Store& store, int level);
// 0 when the level was never completed.
int level_stars(const bl::Store& store, int level);

// A completed run. It is the best of its level and bus when it left more time than the best so far
// (the first one always); the level's stars only go up. Returns whether it is a new best.
bool note_completed(bl::Store& store, int level, int bus, int time_left, int stars, const std::string& file);

// A new file name for `run` in `folder`: its date, level and bus ("20250301-170455-level03-bus1.blreplay"),
// with "-2", "-3", ... when that is taken.
std::filesystem::path new_replay_path(const std::filesystem::path& folder, const Replay& run);
// Removes the replays in `folder` but the newest `keep` and every one a best time names.
void prune(const std::filesystem::path& folder, const bl::Store& store, std::size_t keep = kKeptRuns);

}  // namespace replay
