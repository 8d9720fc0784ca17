#pragma once
// The colours of the world's surfaces: one palette for the city that busline-citygen writes and for what
// the window draws of its own (the ground under everything, water and grass areas without a shape), so
// that the two never disagree on what asphalt looks like.

#include "platform/core/math.h"

namespace bl::palette {

// In doubles: the city's data files write them as they stand.
struct Colour {
  double r, g, b;
  constexpr Vec3 vec3() const {
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
  }
};

inline constexpr Colour kAsphalt{0.23, 0.23, 0.25};
inline constexpr Colour kPaving{0.63, 0.61, 0.58};
inline constexpr Colour kLot{0.52, 0.5, 0.47};
inline constexpr Colour kGrass{0.33, 0.55, 0.27};
inline constexpr Colour kLand{0.42, 0.47, 0.36};
inline constexpr Colour kWater{0.16, 0.36, 0.58};
inline constexpr Colour kPaint{0.95, 0.95, 0.92};
inline constexpr Colour kCentreLine{0.93, 0.78, 0.2};
inline constexpr Colour kTrunk{0.4, 0.28, 0.16};
inline constexpr Colour kLeaves{0.2, 0.45, 0.2};

}  // namespace bl::palette
