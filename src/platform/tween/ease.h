#pragma once
// Eases: how a tween's progress (0..1 of its time) maps to the part of the way it has gone. The named
// ones are the usual curves; Custom selects an AnimationCurve.

#include <string>
#include <vector>

namespace bl {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  Custom,
};
std::vector<std::string> enum_names(Ease);

// A curve of keys (time, value). Between two keys it interpolates linearly, or with Smooth as a cubic
// Hermite whose slopes come from the neighbouring keys (flat at the ends), so it passes through every key
// without corners. Outside the keys it holds the first or last value; with no keys it is the identity.
struct CurveKey {
  float time = 0;
  float value = 0;
};

class AnimationCurve {
 public:
  enum class Interpolation { Linear, Smooth };

  AnimationCurve() = default;
  AnimationCurve(std::vector<CurveKey> keys, Interpolation interpolation = Interpolation::Linear);

  // Keys are kept sorted by time.
  void add_key(float time, float value);
  const std::vector<CurveKey>& keys() const { return keys_; }
  Interpolation interpolation() const { return interpolation_; }
  void set_interpolation(Interpolation i) { interpolation_ = i; }

  float evaluate(float time) const;

 private:
  std::vector<CurveKey> keys_;
  Interpolation interpolation_ = Interpolation::Linear;
};

// The eased fraction for a progress t in 0..1 (t is clamped). Back and Elastic overshoot 0..1 on purpose.
// Custom evaluates `custom`; a curve without keys gives t.
float evaluate_ease(Ease ease, float t, const AnimationCurve* custom = nullptr);

}  // namespace bl
