#pragma once
// How a level ends. A level ends once: the first failure (time up, water, a hit) shows the failure panel
// with its reason, freezes the game and asks for one interstitial; anything that would end it again (the
// other colliders of the bus reaching the water in the same step, a hit while falling in) is ignored.

#include <string_view>

// The failure or the completion panel is shown.
bool level_over();

void fail_level(std::string_view reason);
