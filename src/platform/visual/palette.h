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

// What the content gives its buses, cars, people and zones to look like.
inline constexpr Colour kBusLiveries[] = {{0.98, 0.76, 0.1}, {0.85, 0.2, 0.18}, {0.2, 0.45, 0.85},
                                          {0.2, 0.65, 0.35}, {0.95, 0.5, 0.12}, {0.92, 0.92, 0.9}};
inline constexpr Colour kCarPaints[] = {
    {0.75, 0.15, 0.15}, {0.15, 0.3, 0.7}, {0.85, 0.85, 0.82}, {0.2, 0.2, 0.22}, {0.3, 0.6, 0.3}};
inline constexpr Colour kShirts[] = {{0.85, 0.25, 0.25}, {0.25, 0.45, 0.85}, {0.95, 0.8, 0.2},
                                     {0.3, 0.7, 0.4},    {0.6, 0.3, 0.7},    {0.95, 0.55, 0.2}};
inline constexpr Colour kPickZone{0.25, 0.9, 0.35};
inline constexpr Colour kDropZone{1.0, 0.62, 0.15};

// Street furniture and facades. Lit colours are over-bright: the lit shader saturates them, so a lamp or
// a lit window reads as lit in sun and in shade.
inline constexpr Colour kWindowLit{1.9, 1.55, 0.85};
inline constexpr Colour kWindowDark{0.16, 0.2, 0.27};
inline constexpr Colour kLampLit{2.4, 2.2, 1.6};
inline constexpr Colour kPole{0.3, 0.31, 0.33};
inline constexpr Colour kShelterRoof{0.2, 0.34, 0.5};
inline constexpr Colour kShelterGlass{0.62, 0.74, 0.8};
inline constexpr Colour kSignPlate{0.1, 0.45, 0.25};
inline constexpr Colour kRoof{0.36, 0.36, 0.38};

}  // namespace bl::palette
