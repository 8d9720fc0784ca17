#pragma once
// Time is counted in flicks, 1/705,600,000 of a second: every common frame rate (24, 30, 50, 60, 120 Hz)
// and the 0.02 s physics step are whole numbers of flicks, so clocks built on them add up exactly.

#include <cstdint>

namespace bl {

using Flicks = std::int64_t;

constexpr Flicks kFlicksPerSecond = 705'600'000;
constexpr Flicks kFrameFlicks = kFlicksPerSecond / 60;      // the game's own 60 Hz frame
constexpr Flicks kFixedStepFlicks = kFlicksPerSecond / 50;  // the 0.02 s physics step

constexpr double to_seconds(Flicks f) {
  return static_cast<double>(f) / kFlicksPerSecond;
}
// Seconds as flicks, to the nearest. A value that is exactly a float (most times come from float fields
// of the data) counts as the decimal the float was written as: 0.1f is 0.1 s, not 0.100000001 s, so a
// repeating call every 0.1f seconds lands on the tenths.
Flicks from_seconds(double s);

}  // namespace bl
