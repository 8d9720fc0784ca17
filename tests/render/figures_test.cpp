#include <gtest/gtest.h>

#include "render/figures.h"

namespace bl::render {
namespace {

// The arm's two bones keep their lengths and bend towards the hint; a hand out of reach gets a straight arm
// pointing at it.
TEST(Figures, TheElbowKeepsTheBonesLengthsAndBendsTowardsItsHint) {
  struct Case {
    Vec3 hand, hint;
  };
  const Vec3 shoulder{0, 1.5f, 0};
  const Case cases[] = {{{0.2f, 1.4f, 0.5f}, {0.5f, 1.5f, 0.2f}},
                        {{-0.2f, 1.4f, 0.5f}, {-0.5f, 1.5f, 0.2f}},
                        {{0, 1.0f, 0.3f}, {0, 1.5f, 0.6f}}};
  for (const Case& c : cases) {
    const Vec3 elbow = elbow_between(shoulder, c.hand, c.hint, 0.3f, 0.32f);
    EXPECT_NEAR(distance(elbow, shoulder), 0.3f, 1e-3f);
    EXPECT_NEAR(distance(elbow, c.hand), 0.32f, 1e-3f);
    // On the hint's side of the line from the shoulder to the hand.
    const Vec3 mid = (shoulder + c.hand) * 0.5f;
    EXPECT_GT(dot(elbow - mid, c.hint - mid), 0);
  }

  const Vec3 far_hand{0, 1.5f, 2};
  const Vec3 straight = elbow_between(shoulder, far_hand, {1, 1.5f, 0}, 0.3f, 0.32f);
  EXPECT_NEAR(straight.x, 0, 0.02f);
  EXPECT_NEAR(straight.z, 0.3f, 0.02f);
}

TEST(Figures, ALimbRunsFromOneEndToTheOther) {
  const Vec3 a{1, 2, 3}, b{1.5f, 1.2f, 3.4f};
  const Mat4 m = limb(a, b, 0.1f);
  EXPECT_NEAR(distance(m.transform_point({0, -0.5f, 0}), a), 0, 1e-4f);
  EXPECT_NEAR(distance(m.transform_point({0, 0.5f, 0}), b), 0, 1e-4f);
  const Mat4 down = limb({0, 1, 0}, {0, 0, 0}, 0.1f);  // straight down: the degenerate turn
  EXPECT_NEAR(distance(down.transform_point({0, 0.5f, 0}), {0, 0, 0}), 0, 1e-4f);
}

}  // namespace
}  // namespace bl::render
