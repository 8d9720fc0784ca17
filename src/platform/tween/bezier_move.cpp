/*
 * Moves an object along a chain of cubic Bezier segments at constant speed. `StartMove` copies the
 * control points and samples them into a table of running lengths; `update` advances a travelled
 * distance, and `point_at` turns that distance back into a point through the table. The table must
 * be filled before `moving_` is set, since `update` and `point_at` read its last entry unchecked.
 */
#include "platform/tween/bezier_move.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_clock.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace bl {

namespace {
constexpr int kSamplesPerSegment = 20;

Vec3 cubic(const Vec3* c, float u) {
  float v = 1 - u;
  return c[0] * (v * v * v) + c[1] * (3 * v * v * u) + c[2] * (3 * v * u * u) + c[3] * (u * u * u);
}
}  // namespace

void BezierMove::start() {
  if (onStart) StartMove();
}

void BezierMove::StartMove() {
  moving_ = false;
  controls_.clear();
  dist_.clear();
  travelled_ = 0;
  PathContainer* container = pathContainer.get();
  if (!container) {
    log::warning("BezierMove on \"{}\" has no path container", object().path());
    return;
  }
  controls_ = container->positions();
  std::size_t segments = controls_.empty() ? 0 : (controls_.size() - 1) / 3;
  if (segments == 0) {
    log::warning("BezierMove on \"{}\" needs at least 4 points", object().path());
    controls_.clear();
    return;
  }
  // Neighbouring segments share an anchor, so n segments use 3n + 1 points: 9 points give 2
  // segments and are cut to 7.
  controls_.resize(segments * 3 + 1);
  dist_.push_back(0);
  Vec3 prev = controls_.front();
  for (std::size_t s = 0; s < segments; ++s)
    for (int k = 1; k <= kSamplesPerSegment; ++k) {
      Vec3 p = cubic(&controls_[s * 3], static_cast<float>(k) / kSamplesPerSegment);
      dist_.push_back(dist_.back() + distance(prev, p));
      prev = p;
    }
  object().transform().set_position(controls_.front());
  moving_ = true;
}

void BezierMove::Stop() {
  moving_ = false;
}

Vec3 BezierMove::point_at(float d) const {
  if (d <= 0) return controls_.front();
  if (d >= dist_.back()) return controls_.back();
  // Here 0 < d < the full length and `dist_[0]` is 0, so `i` is at least 1 and `i - 1` is valid.
  auto hi = std::lower_bound(dist_.begin(), dist_.end(), d);
  std::size_t i = static_cast<std::size_t>(hi - dist_.begin());
  float span = dist_[i] - dist_[i - 1];
  float f = span > 0 ? (d - dist_[i - 1]) / span : 0.0f;
  // With `i` = 25 the interval starts at sample 24: segment 1, `u` = (4 + f) / 20.
  std::size_t sample = i - 1;
  std::size_t seg = sample / kSamplesPerSegment;
  float u = (static_cast<float>(sample % kSamplesPerSegment) + f) / kSamplesPerSegment;
  return cubic(&controls_[seg * 3], u);
}

void BezierMove::update() {
  if (!moving_) return;
  float length = dist_.back();
  travelled_ += std::max(0.0f, speed) * time().delta_time();
  if (travelled_ >= length) {
    if (loop && length > 0) {
      // Keeps the overshoot so the pace holds across the seam: 10.5 on a path of 10 goes on from
      // 0.5.
      travelled_ = std::fmod(travelled_, length);
    } else {
      travelled_ = length;
      moving_ = false;
    }
  }
  object().transform().set_position(point_at(travelled_));
}

}  // namespace bl
