/*
 * Reads an object's ground position and heading, and writes them back without disturbing height or
 * tilt.
 */
#include "platform/physics/pose.h"

#include "platform/core/object.h"

namespace bl::physics_detail {

Pose pose_of(const Object& o) {
  const Transform& t = o.transform();
  Vec3 p = t.position();
  Vec3 f = t.forward();
  float yaw;
  // Within about 6 degrees of vertical, forward is too short on the ground to give a steady
  // heading.
  if (f.x * f.x + f.z * f.z > 0.01f) {
    yaw = yaw_of(f);
  } else {  // looking straight up or down: the right axis still tells the heading
    Vec3 r = t.right();
    yaw = std::atan2(-r.z, r.x) * kRadToDeg;
  }
  return {p.x, p.z, yaw};
}

void put_pose(Object& o, const Pose& p) {
  Transform& t = o.transform();
  Vec3 cur = t.position();
  t.set_position({p.x, cur.y, p.z});
  // Wrapped, so going from 179 to -179 turns 2 degrees, not -358.
  float turn = wrap180(p.yaw - pose_of(o).yaw);
  if (std::fabs(turn) > 1e-5f) t.set_rotation(Quat::axis_angle({0, 1, 0}, turn) * t.rotation());
}

}  // namespace bl::physics_detail
