#include "platform/core/math.h"

#include <algorithm>

namespace bl {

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

}  // namespace bl
