/*
 * Turns progress from 0 to 1 into an eased value, by a fixed formula per `Ease` or through an
 * `AnimationCurve` of timed keys. The constructor and `add_key` both keep the keys sorted by time,
 * which the binary search in `evaluate` depends on. `evaluate_ease` clamps its input first and
 * hands it to the curve only for `Ease::Custom`.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace bl {

// The argument only picks this overload by its type; its value is not used.
std::vector<std::string> enum_names(Ease) {
  return {"Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
          "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
          "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
          "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
          "InBounce",  "OutBounce",  "InOutBounce", "Custom"};
}

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys, Interpolation interpolation)
    : keys_(std::move(keys)), interpolation_(interpolation) {
  // Stable, so keys with equal times stay in the order given. That order shows: between the
  // curve's ends, the last of such keys is where the next span starts.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

void AnimationCurve::add_key(float time, float value) {
  // Inserts after keys of the same time, matching the order the constructor keeps.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  keys_.insert(at, CurveKey{time, value});
}

float AnimationCurve::evaluate(float time) const {
  // A curve without keys returns the time itself; outside the keys' range the nearest end value
  // holds.
  if (keys_.empty()) return time;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  // `time` lies strictly between the first and last key here, so both `i` and `i + 1` exist. With
  // keys at 0, 0.5 and 1, time 0.6 gives `i` = 1.
  std::size_t i = static_cast<std::size_t>(hi - keys_.begin()) - 1;
  const CurveKey& a = keys_[i];
  const CurveKey& b = keys_[i + 1];
  float span = b.time - a.time;
  if (span <= 0) return b.value;
  float u = (time - a.time) / span;
  if (interpolation_ == Interpolation::Linear) return a.value + (b.value - a.value) * u;

  // Slopes (value per unit of time) from the neighbours, as a Catmull-Rom curve would take them.
  auto slope = [&](std::size_t k) -> float {
    // End keys get a flat slope. Two keys from 0 to 1 therefore make a smooth step: `u` = 0.25
    // gives 0.15625.
    if (k == 0 || k + 1 >= keys_.size()) return 0.0f;
    float dt = keys_[k + 1].time - keys_[k - 1].time;
    return dt > 0 ? (keys_[k + 1].value - keys_[k - 1].value) / dt : 0.0f;
  };
  // The cubic below runs over `u`, not time, so slopes per unit of time are scaled by the span's
  // length.
  float m0 = slope(i) * span;
  float m1 = slope(i + 1) * span;
  float u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value +
         (u3 - u2) * m1;
}

namespace {

// Sets how far the Back curves overshoot: `InBack` dips to about -0.1 near t = 0.42.
constexpr float kBack = 1.70158f;
// The in-out form halves its result, so the larger factor brings the dip back to about 0.1.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each shifted to its own lowest point. As n = d * d, the first
// reaches 1 at t = 1 / d; the next ones bottom out at 0.75, 0.9375 and 0.984375, and each ends at
// 1 again.
float out_bounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

}  // namespace

float evaluate_ease(Ease ease, float t, const AnimationCurve* custom) {
  // Keeps the square roots below from going negative. Only the input is limited: Back, Elastic and
  // custom curves can return values outside 0 to 1.
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The in-out power curves squeeze the In form into the first half and mirror it in the
      // second: 0.25 gives 0.125 and 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
      return std::pow(t, 4.0f);
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint:
      return std::pow(t, 5.0f);
    case Ease::OutQuint:
      return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint:
      return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    // The exponential curves are pinned at the ends: 2^-10 is not quite 0.
    case Ease::InExpo:
      return t <= 0 ? 0.0f : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
      return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0.0f;
      if (t >= 1) return 1.0f;
      // Both halves give 0.5 at t = 0.5, so the switch between them does not jump.
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack:
      return 1 + (kBack + 1) * std::pow(t - 1, 3.0f) + kBack * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic:
      // Pinned like the exponential curves: at t = 0 the formula would leave about -0.0005.
      if (t <= 0 || t >= 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      if (t <= 0 || t >= 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      if (t <= 0 || t >= 1) return t;
      constexpr float c = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
    }
    case Ease::InBounce:
      // The Out form turned round in both time and value: t = 0.25 gives 1 - `out_bounce(0.75)`,
      // about 0.027.
      return 1 - out_bounce(1 - t);
    case Ease::OutBounce:
      return out_bounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2;
    case Ease::Custom:
      // Without a curve, Custom behaves as Linear.
      return custom ? custom->evaluate(t) : t;
  }
  return t;
}

}  // namespace bl
