#pragma once
// A button's place in the scene tree, as a replay names it: the names from its root down, each with
// its place among siblings of the same name. Roots count among the scene's roots only (persistent ones
// belong to no level), so objects a run adds at its end do not move the ones before them.

#include "replay/replay.h"

namespace bl {
class Object;
class World;
}  // namespace bl

namespace replay {

ButtonPath path_of(const bl::World& world, const bl::Object& object);
// The object at `path`, or nullptr.
bl::Object* resolve(const bl::World& world, const ButtonPath& path);
// "Canvas/GameCompletePenal/Replay", for messages.
std::string to_string(const ButtonPath& path);

}  // namespace replay
