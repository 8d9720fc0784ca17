#pragma once
// Internal: poses in the ground plane, and how they read in objects and in Box2D. World (x, z) is Box2D
// (x, y); the yaw (degrees, +z turning towards +x) is the Box2D angle -yaw in radians.

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_math.h>

#include "platform/core/math.h"

namespace bl {

class Object;

namespace physics_detail {

// A pose in the ground plane: world x, z and yaw in degrees.
struct Pose {
  float x = 0, z = 0, yaw = 0;
};

// The object's ground position and heading, whatever its pitch and roll.
Pose pose_of(const Object& o);

inline Pose pose_of(const b2Body& b) {
  b2Vec2 p = b.GetPosition();
  return {p.x, p.y, -b.GetAngle() * kRadToDeg};
}

// Equal to within rounding, at any distance from the origin.
inline bool close(const Pose& a, const Pose& b) {
  float tol = 1e-4f + 1e-6f * (std::fabs(a.x) + std::fabs(a.z));
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.z - b.z) <= tol &&
         std::fabs(wrap180(a.yaw - b.yaw)) <= 1e-3f;
}

// Keeps the object's height, pitch and roll; sets its ground position and heading.
void put_pose(Object& o, const Pose& p);

inline b2Vec2 to_b2(const Pose& p) {
  return {p.x, p.z};
}

inline float angle_of(const Pose& p) {
  return -p.yaw * kDegToRad;
}

}  // namespace physics_detail
}  // namespace bl
