#pragma once
// Moves its object at an even speed along a cubic Bezier path: the children of `pathContainer`, read as
// anchor, control, control, anchor, control, control, anchor... (3n + 1 points; extra points at the end
// are left out). Only the position moves; the points are read in world space when the move starts.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/tween/path_container.h"

namespace bl {

class BezierMove : public Component {
 public:
  Handle<PathContainer> pathContainer;
  float speed = 5.0f;    // units per second along the path
  bool loop = false;     // start over at the first point at the end
  bool onStart = false;  // StartMove in the start step

  void StartMove();  // from the first point
  void Stop();       // where it is
  bool is_moving() const { return moving_; }

  void start() override;
  void update() override;

 private:
  Vec3 point_at(float d) const;

  std::vector<Vec3> controls_;
  std::vector<float> dist_;  // cumulative length at each sample
  float travelled_ = 0;
  bool moving_ = false;
};

}  // namespace bl
