#include "platform/core/math.h"

#include <algorithm>

namespace bl {

Quat Quat::axis_angle(Vec3 axis, float degrees) {
  Vec3 n = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(Vec3 d) {
  Quat qx = axis_angle({1, 0, 0}, d.x);
  Quat qy = axis_angle({0, 1, 0}, d.y);
  Quat qz = axis_angle({0, 0, 1}, d.z);
  return (qy * qx * qz).normalized();
}

namespace {
float wrap_degrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // fmod of a value just below 0 can round back up to exactly 360
  return a >= 360.0f ? 0.0f : a;
}
}  // namespace

Vec3 Quat::to_euler() const {
  // Inverse of euler(): R = Ry * Rx * Rz.
  float sin_x = 2.0f * (w * x - y * z);
  sin_x = std::clamp(sin_x, -1.0f, 1.0f);
  float ax, ay, az;
  if (std::fabs(sin_x) > 0.99999f) {
    // Gimbal lock: fold the roll into the yaw.
    ax = std::copysign(90.0f, sin_x);
    ay = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
    az = 0;
  } else {
    ax = std::asin(sin_x) * kRadToDeg;
    ay = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    az = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
  }
  return {wrap_degrees(ax), wrap_degrees(ay), wrap_degrees(az)};
}

Vec3 Quat::rotate(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l <= 0) return {};
  return {x / l, y / l, z / l, w / l};
}

}  // namespace bl
