#pragma once
// Runs the game: opens the saved store, builds the world with the game's scenes, opens the first scene of
// the build order and drives frames until the player quits.

#include "app/options.h"

namespace busline {

int run_game(const AppOptions& options);

}  // namespace busline
