/*
 * Converts seconds to whole flicks by way of the float's decimal text: 0.02f gives 14,112,000,
 * exactly one fixed step.
 */
#include "platform/core/flicks.h"

#include <charconv>
#include <cmath>

namespace bl {

Flicks from_seconds(double s) {
  // llround has no meaningful result for NaN or infinity.
  if (!std::isfinite(s)) return 0;
  float f = static_cast<float>(s);
  if (static_cast<double>(f) == s && f != 0) {
    char buf[32];
    auto w = std::to_chars(buf, buf + sizeof buf, f);
    double decimal = s;
    std::from_chars(buf, w.ptr, decimal);
    s = decimal;
  }
  return std::llround(s * static_cast<double>(kFlicksPerSecond));
}

}  // namespace bl
