#include "autopilot/route.h"

#include <algorithm>
#include <cmath>

namespace autopilot {

namespace {

bl::Vec3 flat(bl::Vec3 v) {
  return {v.x, 0, v.z};
}

float heading(bl::Vec3 d) {
  return std::atan2(d.x, d.z);
}

float wrap(float a) {
  while (a > bl::kPi) a -= 2 * bl::kPi;
  while (a < -bl::kPi) a += 2 * bl::kPi;
  return a;
}

}  // namespace

Route::Route(std::vector<bl::Vec3> points) {
  for (bl::Vec3 p : points) {
    p = flat(p);
    // Repeated points would make a segment without a direction.
    if (!points_.empty() && bl::distance(points_.back(), p) < 1e-3f) continue;
    along_.push_back(points_.empty() ? 0 : along_.back() + bl::distance(points_.back(), p));
    points_.push_back(p);
  }
  // Each segment's direction and heading, asked for many times a frame.
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    lengths_.push_back(bl::distance(points_[i], points_[i + 1]));
    directions_.push_back((points_[i + 1] - points_[i]).normalized());
    headings_.push_back(heading(directions_.back()));
  }
}

float Route::heading_at(float s) const {
  return headings_[segment_at(std::clamp(s, 0.0f, length()))];
}

std::size_t Route::segment_at(float s) const {
  auto it = std::upper_bound(along_.begin(), along_.end(), s);
  std::size_t i = it == along_.begin() ? 0 : static_cast<std::size_t>(it - along_.begin()) - 1;
  return std::min(i, points_.size() - 2);
}

// segment_at(s) for distances that only grow, walked on from the last one's segment instead of searched.
std::size_t Route::Walk::segment_at(float s) {
  const bool back = !(s >= last_);  // or NaN
  last_ = s;
  if (back) return at_ = route_.segment_at(s);
  const std::vector<float>& along = route_.along_;
  while (at_ + 1 < along.size() && along[at_ + 1] <= s) ++at_;
  return std::min(at_, route_.points_.size() - 2);
}

float Route::Walk::heading_at(float s) {
  return route_.headings_[segment_at(std::clamp(s, 0.0f, route_.length()))];
}

float Route::project(bl::Vec3 p, float from, float window) const {
  if (empty()) return 0;
  p = flat(p);
  float best_s = from;
  float best_d = 1e30f;
  const float to = from + window;
  for (std::size_t i = segment_at(std::max(0.0f, from)); i + 1 < points_.size(); ++i) {
    if (along_[i] > to) break;
    const bl::Vec3 a = points_[i], b = points_[i + 1];
    // A segment whose start lies further off than the best distance and its own length cannot be nearer
    // (the margin is many times the rounding of either side); most of a long window is passed so.
    const bl::Vec3 pa = p - a;
    const float reach = (best_d + lengths_[i]) * 1.001f + 1e-3f;
    if (bl::dot(pa, pa) > reach * reach) continue;
    const bl::Vec3 ab = b - a;
    const float len2 = bl::dot(ab, ab);
    float t = len2 > 0 ? bl::dot(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const bl::Vec3 q = a + ab * t;
    const float d = bl::distance(p, q);
    const float s = along_[i] + t * (along_[i + 1] - along_[i]);
    if (d < best_d && s >= from - 1e-3f) {
      best_d = d;
      best_s = s;
    }
  }
  return best_s;
}

bl::Vec3 Route::point_at(float s) const {
  if (empty()) return points_.empty() ? bl::Vec3{} : points_.front();
  s = std::clamp(s, 0.0f, length());
  const std::size_t i = segment_at(s);
  const float seg = along_[i + 1] - along_[i];
  const float t = seg > 0 ? (s - along_[i]) / seg : 0;
  return points_[i] + (points_[i + 1] - points_[i]) * t;
}

bl::Vec3 Route::direction_at(float s) const {
  if (empty()) return {0, 0, 1};
  return directions_[segment_at(std::clamp(s, 0.0f, length()))];
}

float Route::turn_between(float s, float ahead) const {
  if (empty()) return 0;
  const float h0 = heading_at(s);
  float most = 0;
  Walk walk(*this);
  for (float d = 2; d <= ahead; d += 2) most = std::max(most, std::fabs(wrap(walk.heading_at(s + d) - h0)));
  return most;
}

float Route::sharpest_curvature(float s, float ahead) const {
  if (empty()) return 0;
  float most = 0;
  Walk near(*this), far(*this);
  for (float d = 0; d <= ahead; d += 1) {
    const float turn = std::fabs(wrap(far.heading_at(s + d + 4) - near.heading_at(s + d)));
    most = std::max(most, turn / 4);
  }
  return most;
}

}  // namespace autopilot
