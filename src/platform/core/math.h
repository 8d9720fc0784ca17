#pragma once
// Small vector and rotation types for the object tree. World space is y-up; an object's forward axis is
// its local +z, as the driving plane is x/z.

#include <cmath>
#include <numbers>

namespace bl {

// Pi in the scalar at hand; kPi is the object tree's float one.
template <class T>
inline constexpr T kPiOf = std::numbers::pi_v<T>;
inline constexpr float kPi = kPiOf<float>;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

// An angle brought into [-180, 180] degrees, or [-pi, pi] radians.
inline float wrap180(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

inline float wrap_pi(float radians) {
  radians = std::fmod(radians, 2.0f * kPi);
  if (radians > kPi) radians -= 2.0f * kPi;
  if (radians < -kPi) radians += 2.0f * kPi;
  return radians;
}

// A vector on the ground plane: x east, z north. Vec2 is the object tree's float form; the city's layout
// works in Vec2d, doubles, so the files made from it come out the same to the last digit.
template <class T>
struct Vec2T {
  T x = 0, z = 0;

  constexpr Vec2T operator+(Vec2T o) const { return {x + o.x, z + o.z}; }
  constexpr Vec2T operator-(Vec2T o) const { return {x - o.x, z - o.z}; }
  constexpr Vec2T operator-() const { return {-x, -z}; }
  constexpr Vec2T operator*(T s) const { return {x * s, z * s}; }
  constexpr Vec2T operator/(T s) const { return {x / s, z / s}; }
  constexpr Vec2T& operator+=(Vec2T o) { return *this = *this + o; }
  constexpr Vec2T& operator-=(Vec2T o) { return *this = *this - o; }
  constexpr bool operator==(const Vec2T&) const = default;

  T length() const { return std::hypot(x, z); }
  Vec2T normalized() const {
    T l = length();
    return l > 0 ? *this / l : Vec2T{};
  }
};
using Vec2 = Vec2T<float>;
using Vec2d = Vec2T<double>;

template <class T>
constexpr T dot(Vec2T<T> a, Vec2T<T> b) {
  return a.x * b.x + a.z * b.z;
}
template <class T>
T distance(Vec2T<T> a, Vec2T<T> b) {
  return (a - b).length();
}

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  constexpr bool operator==(const Vec3&) const = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // The point or direction seen from above, its height dropped.
  constexpr Vec2 ground() const { return {x, z}; }
  Vec3 normalized() const {
    float l = length();
    return l > 0 ? *this / l : Vec3{};
  }
};

constexpr Vec3 scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) {
  return (a - b).length();
}
// The yaw a direction faces: degrees from +z towards +x, in [-180, 180]; its height is ignored.
inline float yaw_of(Vec3 forward) {
  return std::atan2(forward.x, forward.z) * kRadToDeg;
}

// A unit quaternion.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static Quat axis_angle(Vec3 axis, float degrees);
  // Euler angles in degrees, applied as the editor does: z first, then x, then y (roll, pitch, yaw).
  static Quat euler(Vec3 degrees);
  Vec3 to_euler() const;  // degrees, each in [0, 360)

  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 rotate(Vec3 v) const;
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
};

// Inline, so that a call with constant axes or angles (a yaw alone, say) folds the sines of zero and the
// unit axes away; what is left is the same arithmetic in the same order, to the last bit.
inline Quat Quat::axis_angle(Vec3 axis, float degrees) {
  Vec3 n = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

inline Quat Quat::euler(Vec3 d) {
  Quat qx = axis_angle({1, 0, 0}, d.x);
  Quat qy = axis_angle({0, 1, 0}, d.y);
  Quat qz = axis_angle({0, 0, 1}, d.z);
  return (qy * qx * qz).normalized();
}

inline Vec3 Quat::rotate(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

inline Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l <= 0) return {};
  return {x / l, y / l, z / l, w / l};
}

}  // namespace bl
