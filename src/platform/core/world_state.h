#pragma once
// What an engine module keeps per world (the physics scene, the tween engine, the held pointer): a
// WorldState the world owns in a slot of its type, made when the module installs itself and destroyed
// with the world, after the world's objects, so a new world, wherever it lives, starts without any.

#include <cstddef>

namespace bl {

class WorldState {
 public:
  WorldState() = default;
  WorldState(const WorldState&) = delete;
  WorldState& operator=(const WorldState&) = delete;
  virtual ~WorldState() = default;
};

namespace world_state_detail {

std::size_t next_slot();

// One slot number per state type, the same in every world.
template <typename T>
std::size_t slot_of() {
  static const std::size_t slot = next_slot();
  return slot;
}

}  // namespace world_state_detail
}  // namespace bl
