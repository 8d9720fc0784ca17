/*
 * Reads the running level through the LevelWatch callbacks and reduces it to a hash for comparing
 * runs or to a flat pose of the bus. Callbacks that are not set fall back to default values.
 */
#include "replay/level_watch.h"

#include <bit>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "progress/progress.h"

namespace replay {

namespace {

// FNV-1a over 32 bits, fed from the lowest byte up.
struct Fnv {
  std::uint32_t h = 2166136261u;
  void add(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      h ^= static_cast<std::uint8_t>(v >> (8 * i));
      h *= 16777619u;
    }
  }
  // Hashes the exact bits, so even the smallest float difference changes the result.
  void add(float f) { add(std::bit_cast<std::uint32_t>(f), 4); }
};

}  // namespace

// The order and widths of the values are part of the hash; changing them makes checks in existing
// recordings fail.
std::uint32_t state_check(bl::World& world, const LevelWatch& watch, std::int64_t level_start_flicks) {
  Fnv f;
  f.add(static_cast<std::uint64_t>(world.clock().game_flicks() - level_start_flicks), 8);
  f.add(watch.time_remaining ? watch.time_remaining() : 0.0f);
  f.add(static_cast<std::uint32_t>(progress::cash()), 4);
  f.add(static_cast<std::uint32_t>(watch.phase ? watch.phase() : LevelPhase::Running), 1);
  if (bl::Object* bus = watch.bus ? watch.bus() : nullptr) {
    // The local values: reading them works nothing out, so a check cannot change what it checks.
    const bl::Vec3 p = bus->transform().local_position();
    const bl::Quat q = bus->transform().local_rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) f.add(v);
  }
  return f.h;
}

Pose bus_pose(const LevelWatch& watch) {
  bl::Object* bus = watch.bus ? watch.bus() : nullptr;
  if (!bus) return {};
  const bl::Vec3 p = bus->transform().position();
  const bl::Vec3 forward = bus->transform().forward();
  float yaw = std::atan2(forward.x, forward.z) * 57.29578f;
  // A forward of x = -1, z = 0 gives -90 degrees, returned as 270.
  if (yaw < 0) yaw += 360.0f;
  return {p.x, p.z, yaw};
}

}  // namespace replay
