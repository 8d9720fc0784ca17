#include <gtest/gtest.h>

#include <cmath>

#include "autopilot/route.h"

namespace {

// An L: 20 m north, then a quarter circle of radius 10 to the east, then 20 m east.
autopilot::Route l_shaped() {
  std::vector<bl::Vec3> points{{0, 0, 0}, {0, 0, 20}};
  for (int i = 1; i <= 9; ++i) {
    const float a = bl::kPi / 2 * static_cast<float>(i) / 9;
    points.push_back({10 - 10 * std::cos(a), 0, 20 + 10 * std::sin(a)});
  }
  points.push_back({30, 0, 30});
  return autopilot::Route(points);
}

TEST(Route, MeasuresAlongItself) {
  const autopilot::Route r = l_shaped();
  EXPECT_NEAR(r.length(), 20 + 15.7f + 20, 0.1f);
  EXPECT_NEAR(r.project({1, 0, 10}), 10, 1e-3f);
  EXPECT_NEAR(r.point_at(10).z, 10, 1e-3f);
  EXPECT_NEAR(r.direction_at(50).x, 1, 1e-3f);
  // Straight, then the bend shows as about 1 / 10 m (a little sharper, never gentler: the points are
  // corners).
  EXPECT_NEAR(r.sharpest_curvature(0, 10), 0, 1e-3f);
  EXPECT_GT(r.sharpest_curvature(15, 10), 0.09f);
  EXPECT_LT(r.sharpest_curvature(15, 10), 0.15f);
}

TEST(Route, ProjectsOnlyWithinItsWindow) {
  // Out and back along the same street: the way back is only found when the search starts past the turn.
  const autopilot::Route r({{0, 0, 0}, {0, 0, 50}, {4, 0, 50}, {4, 0, 0}});
  EXPECT_NEAR(r.project({2, 0, 10}, 0, 30), 10, 1e-3f);
  EXPECT_NEAR(r.project({2, 0, 10}, 60, 100), 94, 1e-3f);
}

}  // namespace
