// The sky's veil over the window's first frames: the menus show over the sky alone at first, and the city
// behind them comes in smoothly, once, and stays.

#include <gtest/gtest.h>

#include "render/front_end.h"

namespace bl::render {
namespace {

TEST(StartVeil, HidesTheCityForATenthOfASecondThenFadesItInOverHalfASecond) {
  const struct {
    float seconds, veil;
  } cases[] = {{0, 1}, {1.0f / 60, 1}, {0.1f, 1}, {0.35f, 0.5f}, {0.6f, 0}, {kStartVeilSeconds, 0}, {5, 0}};
  for (const auto& c : cases) EXPECT_NEAR(start_veil(c.seconds), c.veil, 1e-5f) << c.seconds << " s";
}

TEST(StartVeil, NeverThickensAsTimeGoesOn) {
  float last = start_veil(0);
  for (int frame = 1; frame <= 60; ++frame) {
    const float veil = start_veil(static_cast<float>(frame) / 60);
    EXPECT_LE(veil, last) << frame;
    EXPECT_GE(veil, 0);
    last = veil;
  }
  EXPECT_EQ(last, 0);
}

}  // namespace
}  // namespace bl::render
