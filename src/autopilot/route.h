#pragma once
// A level's route as a polyline on the ground plane, measured by distance along it: where a point lies
// on it, what lies a distance ahead, and how sharply it bends there.

#include <vector>

#include "platform/core/math.h"

namespace autopilot {

class Route {
 public:
  Route() = default;
  explicit Route(std::vector<bl::Vec3> points);

  bool empty() const { return points_.size() < 2; }
  float length() const { return along_.empty() ? 0 : along_.back(); }

  // Distance along the route of the point on it nearest to `p`, searched from `from` to `from + window`
  // (so a route that comes back near itself is not mistaken for its later part).
  float project(bl::Vec3 p, float from = 0, float window = 1e9f) const;
  // Distance along the route of the point nearest to `p` over the whole route.
  float project_anywhere(bl::Vec3 p) const { return project(p); }
  bl::Vec3 point_at(float s) const;
  bl::Vec3 direction_at(float s) const;  // unit, on the ground plane
  // The largest turn of the route's direction, in radians, between s and s + ahead.
  float turn_between(float s, float ahead) const;
  // The sharpest bend between s and s + ahead, as 1 / radius (radius measured over 4 m of route).
  float sharpest_curvature(float s, float ahead) const;

 private:
  std::size_t segment_at(float s) const;
  float heading_at(float s) const;
  // Looks up distances along the route in rising order, each from where the last was found.
  class Walk {
   public:
    explicit Walk(const Route& route) : route_(route) {}
    std::size_t segment_at(float s);
    float heading_at(float s);

   private:
    const Route& route_;
    std::size_t at_ = 0;
    float last_ = 0;
  };
  std::vector<bl::Vec3> points_;
  std::vector<float> along_;          // distance along the route at each point
  std::vector<float> lengths_;        // of each segment
  std::vector<bl::Vec3> directions_;  // of each segment, unit
  std::vector<float> headings_;       // of each segment, radians
};

}  // namespace autopilot
