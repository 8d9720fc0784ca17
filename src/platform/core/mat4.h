/*
 * Builds the transforms that take a point from an object's local space to the world, to the view
 * and to clip space. Each builder starts from the identity and sets only the cells it needs, and
 * the results are chained with operator*. Vectors are columns, so the rightmost matrix of a
 * product acts first.
 */
#pragma once
// Column-major 4x4 matrices (the layout GL reads), built from the engine's y-up vectors and quaternions.

#include <array>
#include <cmath>

#include "platform/core/math.h"

namespace bl {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  const float* data() const { return m.data(); }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  Vec3 transform_point(Vec3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Only a projection makes w differ from 1; at w = 0 the undivided values are returned rather
    // than infinities.
    return w != 0 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
  }
};

inline Mat4 translation(Vec3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

inline Mat4 scaling(Vec3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

// Holds for a unit quaternion only. A yaw of 90 degrees has y * y = y * w = 0.5, so at(0, 2) is 1
// and +z turns to +x.
inline Mat4 rotation(Quat q) {
  Mat4 r;
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  r.at(0, 0) = 1 - 2 * (y * y + z * z);
  r.at(0, 1) = 2 * (x * y - z * w);
  r.at(0, 2) = 2 * (x * z + y * w);
  r.at(1, 0) = 2 * (x * y + z * w);
  r.at(1, 1) = 1 - 2 * (x * x + z * z);
  r.at(1, 2) = 2 * (y * z - x * w);
  r.at(2, 0) = 2 * (x * z - y * w);
  r.at(2, 1) = 2 * (y * z + x * w);
  r.at(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

inline Mat4 trs(Vec3 t, Quat q, Vec3 s) {
  return translation(t) * rotation(q) * scaling(s);
}

inline Mat4 perspective(float fov_y_degrees, float aspect, float near_z, float far_z) {
  Mat4 r;
  const float f = 1.0f / std::tan(fov_y_degrees * kDegToRad / 2);
  // The identity's 1 at (3, 3) has to go too, or w would be 1 - z instead of -z.
  r.m.fill(0);
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  // Maps view depth -near_z to -1 and -far_z to 1 after the divide. With 1 and 3 this row is -2,
  // -3: z = -1 gives -1 / 1, z = -3 gives 3 / 3.
  r.at(2, 2) = (far_z + near_z) / (near_z - far_z);
  r.at(2, 3) = 2 * far_z * near_z / (near_z - far_z);
  r.at(3, 2) = -1;
  return r;
}

inline Mat4 orthographic(float l, float r_, float b, float t, float n, float f) {
  Mat4 r;
  r.at(0, 0) = 2 / (r_ - l);
  r.at(1, 1) = 2 / (t - b);
  r.at(2, 2) = -2 / (f - n);
  r.at(0, 3) = -(r_ + l) / (r_ - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

// A right-handed view looking from `eye` at `target`.
inline Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 f = (target - eye).normalized();
  // Within about 2.6 degrees of `up` the cross product below nearly vanishes and the side axis
  // would be unstable, so z stands in for up.
  if (std::fabs(dot(f, up.normalized())) > 0.999f) up = {0, 0, 1};
  Vec3 s = cross(f, up).normalized();
  Vec3 u = cross(s, f);
  Mat4 r;
  // The rows are the camera's axes, and the last column moves `eye` to the origin. The forward
  // axis is negated because the view looks down -z.
  r.at(0, 0) = s.x, r.at(0, 1) = s.y, r.at(0, 2) = s.z, r.at(0, 3) = -dot(s, eye);
  r.at(1, 0) = u.x, r.at(1, 1) = u.y, r.at(1, 2) = u.z, r.at(1, 3) = -dot(u, eye);
  r.at(2, 0) = -f.x, r.at(2, 1) = -f.y, r.at(2, 2) = -f.z, r.at(2, 3) = dot(f, eye);
  return r;
}

}  // namespace bl
