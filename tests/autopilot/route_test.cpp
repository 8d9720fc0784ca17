#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

// The bends ahead are measured by walking the route's segments on from one lookup to the next; they must
// come out exactly as looking each distance up afresh does, here from the directions the route gives.
TEST(Route, BendsAheadAreThoseOfLookingEachDistanceUp) {
  // A zigzag of short and long segments, with a bend every few metres, and the L.
  std::vector<bl::Vec3> zigzag{{0, 0, 0}};
  for (int i = 1; i < 40; ++i)
    zigzag.push_back(zigzag.back() + bl::Vec3{(i % 3) * 1.7f - 1.2f, 0, 0.4f + static_cast<float>(i % 5)});
  const autopilot::Route routes[] = {l_shaped(), autopilot::Route(zigzag)};
  for (const autopilot::Route& r : routes) {
    auto heading_at = [&r](float s) {
      const bl::Vec3 d = r.direction_at(s);
      return std::atan2(d.x, d.z);
    };
    auto wrap = [](float a) {
      while (a > bl::kPi) a -= 2 * bl::kPi;
      while (a < -bl::kPi) a += 2 * bl::kPi;
      return a;
    };
    for (float s : {-3.0f, 0.0f, 0.5f, 7.25f, 19.9f, 33.3f, r.length() - 6, r.length() + 2}) {
      for (float ahead : {0.0f, 1.0f, 8.0f, 23.5f, 60.0f}) {
        SCOPED_TRACE(testing::Message() << "s " << s << " ahead " << ahead);
        float curvature = 0, turn = 0;
        for (float d = 0; d <= ahead; d += 1)
          curvature = std::max(curvature, std::fabs(wrap(heading_at(s + d + 4) - heading_at(s + d))) / 4);
        for (float d = 2; d <= ahead; d += 2)
          turn = std::max(turn, std::fabs(wrap(heading_at(s + d) - heading_at(s))));
        EXPECT_EQ(r.sharpest_curvature(s, ahead), curvature);
        EXPECT_EQ(r.turn_between(s, ahead), turn);
      }
    }
  }
}

// Segments too far off to be nearer are passed over without measuring; what project finds must be what
// measuring every segment of the window finds, to the last bit.
TEST(Route, ProjectFindsWhatMeasuringEverySegmentFinds) {
  std::vector<bl::Vec3> points{{0, 0, 0}};
  for (int i = 1; i < 120; ++i) {
    const float a = 0.35f * static_cast<float>(i);
    points.push_back(points.back() + bl::Vec3{3 * std::cos(a) + 0.5f, 0, 2 * std::sin(a * 0.7f) + 1.5f});
  }
  const autopilot::Route r(points);
  std::vector<float> along{0};
  for (std::size_t i = 1; i < points.size(); ++i)
    along.push_back(along.back() + bl::distance(points[i - 1], points[i]));
  auto measured = [&](bl::Vec3 p, float from, float window) {
    auto it = std::upper_bound(along.begin(), along.end(), std::max(0.0f, from));
    std::size_t first = it == along.begin() ? 0 : static_cast<std::size_t>(it - along.begin()) - 1;
    first = std::min(first, points.size() - 2);
    float best_s = from, best_d = 1e30f;
    for (std::size_t i = first; i + 1 < points.size() && along[i] <= from + window; ++i) {
      const bl::Vec3 a = points[i], ab = points[i + 1] - a;
      const float len2 = bl::dot(ab, ab);
      const float t = std::clamp(len2 > 0 ? bl::dot(p - a, ab) / len2 : 0, 0.0f, 1.0f);
      const float d = bl::distance(p, a + ab * t);
      const float s = along[i] + t * (along[i + 1] - along[i]);
      if (d < best_d && s >= from - 1e-3f) best_d = d, best_s = s;
    }
    return best_s;
  };
  int checked = 0;
  for (float x = -20; x <= 80; x += 3.3f)
    for (float z = -10; z <= 200; z += 4.1f)
      for (const float from : {0.0f, 35.5f, 140.0f})
        for (const float window : {30.0f, 400.0f}) {
          const bl::Vec3 p{x, 0.7f, z};
          ASSERT_EQ(r.project(p, from, window), measured(bl::Vec3{x, 0, z}, from, window))
              << "at " << x << ", " << z << " from " << from << " window " << window;
          ++checked;
        }
  EXPECT_GT(checked, 1000);
}

}  // namespace
