#include "platform/tween/path.h"

#include <algorithm>
#include <string>

namespace bl {

std::vector<std::string> enum_names(PathType) {
  return {"Linear", "CatmullRom"};
}

SampledPath::SampledPath(std::vector<Vec3> nodes, PathType type, bool closed, int resolution)
    : nodes_(std::move(nodes)), type_(type), closed_(closed && nodes_.size() >= 2) {
  if (closed_) nodes_.push_back(nodes_.front());
  // A straight segment is measured exactly; only a curve needs samples.
  res_ = type_ == PathType::CatmullRom ? std::max(1, resolution) : 1;
  if (nodes_.empty()) return;
  std::size_t segments = nodes_.size() - 1;
  dist_.reserve(segments * static_cast<std::size_t>(res_) + 1);
  dist_.push_back(0.0f);
  Vec3 prev = nodes_.front();
  for (std::size_t s = 0; s < segments; ++s)
    for (int k = 1; k <= res_; ++k) {
      Vec3 p = k == res_ ? nodes_[s + 1] : segment_point(s, static_cast<float>(k) / static_cast<float>(res_));
      dist_.push_back(dist_.back() + distance(prev, p));
      prev = p;
    }
}

Vec3 SampledPath::segment_point(std::size_t seg, float u) const {
  const Vec3& p1 = nodes_[seg];
  const Vec3& p2 = nodes_[seg + 1];
  if (type_ == PathType::Linear) return p1 + (p2 - p1) * u;
  std::size_t last = nodes_.size() - 1;
  // Open ends mirror their neighbour so the curve leaves and arrives along the end segments; a closed
  // path wraps round (nodes_[last] is the first node again).
  Vec3 p0 = seg > 0 ? nodes_[seg - 1] : (closed_ ? nodes_[last - 1] : p1 * 2.0f - p2);
  Vec3 p3 = seg + 2 <= last ? nodes_[seg + 2] : (closed_ ? nodes_[1] : p2 * 2.0f - p1);
  float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * u3) *
         0.5f;
}

Vec3 SampledPath::at(float d) const {
  if (nodes_.empty()) return {};
  if (nodes_.size() == 1 || d <= 0) return nodes_.front();
  if (d >= length()) return nodes_.back();
  // First sample at or past d; the sample before it starts the stretch d lies in.
  auto hi = std::lower_bound(dist_.begin(), dist_.end(), d);
  std::size_t i = static_cast<std::size_t>(hi - dist_.begin());
  if (i == 0) return nodes_.front();
  float span = dist_[i] - dist_[i - 1];
  float f = span > 0 ? (d - dist_[i - 1]) / span : 0.0f;
  std::size_t sample = i - 1;
  std::size_t seg = sample / static_cast<std::size_t>(res_);
  float u = (static_cast<float>(sample % static_cast<std::size_t>(res_)) + f) / static_cast<float>(res_);
  return segment_point(seg, u);
}

}  // namespace bl
