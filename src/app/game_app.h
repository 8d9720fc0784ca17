#pragma once
// Runs the game: opens the saved store, builds the world with the game's scenes, opens the first scene of
// the build order and drives frames until the player quits.

#include "app/options.h"

namespace busline {

int run_game(const AppOptions& options);

// What a run does, once it is known whether a window opened.
enum class RunKind {
  AutopilotLines,  // the autopilot plays headless, one summary line a level (also when no window opened)
  Script,          // a scenario script
  Demo,            // the autopilot plays in the window
  Play,            // the game from its first scene
  Replay,          // a recorded run played back (--replay)
};
RunKind run_kind(const AppOptions& options, bool window_open);
// The autopilot's runs play on a copy of the saved progress in memory, unless --data-dir named a store.
bool plays_on_a_copy(RunKind kind, const AppOptions& options);

}  // namespace busline
