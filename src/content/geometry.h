#pragma once
// Ground-plane geometry for laying out the city and checking levels against it: x east, z north, metres.
// Headings follow the objects' yaw: 0 faces +z, 90 faces +x.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/math.h"

namespace content {

using bl::distance;
using bl::dot;
using bl::kPiOf;
using bl::Vec2d;

// The unit vector a yaw faces, and the one on its right.
inline Vec2d facing(double yaw_degrees) {
  double r = yaw_degrees * kPiOf<double> / 180;
  return {std::sin(r), std::cos(r)};
}
inline Vec2d right_of(Vec2d forward) {
  return {forward.z, -forward.x};
}
inline double yaw_of(Vec2d forward) {
  return std::atan2(forward.x, forward.z) * 180 / kPiOf<double>;
}

// A rectangle on the ground, turned by `yaw` about its centre; half sizes along its own x and z.
struct Box2 {
  Vec2d centre;
  double half_x = 0, half_z = 0;
  double yaw = 0;

  // The point in the box's own frame.
  Vec2d local(Vec2d p) const {
    Vec2d f = facing(yaw), r = right_of(f), d = p - centre;
    return {dot(d, r), dot(d, f)};
  }
  bool contains(Vec2d p, double margin = 0) const {
    Vec2d l = local(p);
    return std::abs(l.x) <= half_x + margin && std::abs(l.z) <= half_z + margin;
  }
  double distance_to(Vec2d p) const {
    Vec2d l = local(p);
    double dx = std::max(0.0, std::abs(l.x) - half_x), dz = std::max(0.0, std::abs(l.z) - half_z);
    return std::hypot(dx, dz);
  }
  std::vector<Vec2d> corners() const {
    Vec2d f = facing(yaw), r = right_of(f);
    return {centre + r * half_x + f * half_z, centre + r * half_x - f * half_z,
            centre - r * half_x - f * half_z, centre - r * half_x + f * half_z};
  }
};

struct Disc {
  Vec2d centre;
  double radius = 0;
  bool contains(Vec2d p) const { return distance(p, centre) < radius; }
};

// Two boxes overlap when no edge direction of either separates them.
inline bool overlap(const Box2& a, const Box2& b) {
  for (const Box2* box : {&a, &b}) {
    Vec2d f = facing(box->yaw), r = right_of(f);
    for (Vec2d axis : {f, r}) {
      double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
      for (Vec2d c : a.corners()) amin = std::min(amin, dot(c, axis)), amax = std::max(amax, dot(c, axis));
      for (Vec2d c : b.corners()) bmin = std::min(bmin, dot(c, axis)), bmax = std::max(bmax, dot(c, axis));
      if (amax <= bmin || bmax <= amin) return false;
    }
  }
  return true;
}

inline double distance_to_segment(Vec2d p, Vec2d a, Vec2d b) {
  Vec2d ab = b - a;
  double len2 = dot(ab, ab);
  double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return distance(p, a + ab * t);
}

// Points along a polyline no further than `step` apart, its corners included; `closed` adds the leg from
// the last point back to the first.
inline std::vector<Vec2d> sample(const std::vector<Vec2d>& line, double step, bool closed = false) {
  std::vector<Vec2d> out;
  std::size_t legs = line.size() < 2 ? 0 : line.size() - (closed ? 0 : 1);
  if (line.size() == 1) out.push_back(line[0]);
  for (std::size_t i = 0; i < legs; ++i) {
    Vec2d a = line[i], b = line[(i + 1) % line.size()];
    int n = std::max(1, static_cast<int>(std::ceil(distance(a, b) / step)));
    for (int k = 0; k < n; ++k) out.push_back(a + (b - a) * (static_cast<double>(k) / n));
  }
  if (!closed && !line.empty()) out.push_back(line.back());
  return out;
}

inline double polyline_distance(Vec2d p, const std::vector<Vec2d>& line, bool closed = false) {
  if (line.size() == 1) return distance(p, line[0]);
  double best = 1e300;
  std::size_t legs = line.size() < 2 ? 0 : line.size() - (closed ? 0 : 1);
  for (std::size_t i = 0; i < legs; ++i)
    best = std::min(best, distance_to_segment(p, line[i], line[(i + 1) % line.size()]));
  return best;
}

inline double length_of(const std::vector<Vec2d>& line) {
  double sum = 0;
  for (std::size_t i = 1; i < line.size(); ++i) sum += distance(line[i - 1], line[i]);
  return sum;
}

}  // namespace content
