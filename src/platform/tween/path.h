#pragma once
// The geometry of a path tween: nodes joined by straight segments or by a Catmull-Rom spline, measured
// by arc length so a tween can move along it at an even speed. A spline segment is sampled at
// `resolution` points; its length is the length of those samples, and a distance maps back to the
// spline parameter through them, so the object still moves on the true curve.

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace bl {

enum class PathType { Linear, CatmullRom };
std::vector<std::string> enum_names(PathType);

class SampledPath {
 public:
  SampledPath() = default;
  // `nodes` in order. With `closed`, the last node is joined back to the first.
  SampledPath(std::vector<Vec3> nodes, PathType type, bool closed, int resolution = 10);

  float length() const { return dist_.empty() ? 0.0f : dist_.back(); }
  // Nodes as walked; a closed path ends with a copy of the first.
  const std::vector<Vec3>& nodes() const { return nodes_; }
  // Distance along the path at node k.
  float node_distance(std::size_t k) const { return dist_[k * static_cast<std::size_t>(res_)]; }
  bool closed() const { return closed_; }

  // The point at distance d along the path (clamped to 0..length).
  Vec3 at(float d) const;

 private:
  Vec3 segment_point(std::size_t seg, float u) const;

  std::vector<Vec3> nodes_;
  std::vector<float> dist_;  // cumulative distance at each sample; res_ samples per segment
  PathType type_ = PathType::Linear;
  bool closed_ = false;
  int res_ = 1;
};

}  // namespace bl
