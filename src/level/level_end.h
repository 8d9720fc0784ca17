#pragma once
// How a level ends. A level ends once: the first failure (time up, water, a hit) shows the failure panel
// with its reason, freezes the game and asks for one interstitial; anything that would end it again (the
// other colliders of the bus reaching the water in the same step, a hit while falling in, a stop that
// completes in the same frame) is ignored. The level's state (LevelState) decides.

#include <string_view>

namespace busline {

// The level has failed or been completed.
bool level_over();

void fail_level(std::string_view reason);
// The last stop is served: the completion panel with its bonuses, the progress saved, an interstitial.
void complete_level();

}  // namespace busline
