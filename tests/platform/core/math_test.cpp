#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/mat4.h"
#include "platform/core/math.h"

namespace bl::test {
namespace {

void expect_near(float got, float want, float tol) {
  EXPECT_NEAR(got, want, tol);
}
void expect_near(Vec3 got, Vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Vec2, GroundDropsTheHeightAndMeasuresWithoutOverflow) {
  constexpr Vec2 g = Vec3{3, 7, -4}.ground();
  static_assert(g == Vec2{3, -4});
  EXPECT_FLOAT_EQ(g.length(), 5);
  EXPECT_FLOAT_EQ(distance(Vec3{1, 100, 1}.ground(), Vec3{4, -100, 5}.ground()), 5);
  // Squaring 3e20 overflows a float; the length must not.
  EXPECT_FLOAT_EQ((Vec2{3e20f, 4e20f}).length(), 5e20f);
}

TEST(Vec2, ArithmeticDotAndNormalised) {
  static_assert(Vec2{1, 2} + Vec2{3, 4} == Vec2{4, 6});
  static_assert(Vec2{1, 2} - Vec2{3, 5} == Vec2{-2, -3});
  static_assert(-Vec2{1, -2} == Vec2{-1, 2});
  static_assert(Vec2{1, 2} * 2 == Vec2{2, 4});
  static_assert(dot(Vec2{1, 2}, Vec2{3, -4}) == -5);
  EXPECT_EQ(Vec2{}.normalized(), Vec2{});
  const Vec2d n = Vec2d{0, -8}.normalized();
  EXPECT_EQ(n, (Vec2d{0, -1}));
}

TEST(Vec2, TheDoubleFormKeepsDoubles) {
  // 0.1 + 0.2 is not 0.3 in doubles, and rounds to 0.3 in floats: the layout must see the former.
  const Vec2d s = Vec2d{0.1, 0.2} + Vec2d{0.2, 0.1};
  EXPECT_EQ(s.x, 0.1 + 0.2);
  EXPECT_NE(s.x, 0.3);
  EXPECT_EQ(distance(Vec2d{0, 0}, Vec2d{1e-200, 0}), 1e-200);
}

TEST(Angles, TheYawOfADirection) {
  struct Case {
    Vec3 forward;
    float yaw;
  };
  const Case cases[] = {
      {{0, 0, 1}, 0},    {{1, 0, 0}, 90}, {{-1, 0, 0}, -90},
      {{0, 0, -1}, 180}, {{1, 5, 1}, 45}, {{-2, -1, -2}, -135},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(yaw_of(c.forward), c.yaw, 1e-4f) << c.forward.x << "," << c.forward.z;
  // what an object turned by that yaw faces
  EXPECT_NEAR(yaw_of(Quat::euler({0, 120, 0}).rotate({0, 0, 1})), 120, 1e-3f);
}

TEST(Angles, WrappedIntoOneTurn) {
  struct Case {
    float in, degrees;
  };
  const Case cases[] = {{0, 0},     {190, -170}, {-190, 170}, {180, 180},     {-180, -180},
                        {540, 180}, {725, 5},    {-725, -5},  {359.5f, -0.5f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(wrap180(c.in), c.degrees) << c.in;
    EXPECT_NEAR(wrap_pi(c.in * kDegToRad), c.degrees * kDegToRad, 1e-5f) << c.in;
  }
}

TEST(Angles, OnePiAndItsDegreeFactors) {
  static_assert(kPiOf<double> == 3.14159265358979323846);
  static_assert(kPi == 3.14159265358979323846f);
  EXPECT_FLOAT_EQ(180 * kDegToRad, kPi);
  EXPECT_FLOAT_EQ(kPi * kRadToDeg, 180);
}

struct TrsCase {
  Vec3 t;
  Quat q;
  Vec3 s;
  Vec3 p;
};

// Quat's turns are inline so constant zeros fold away at call sites; the results must stay those of the
// full arithmetic bit for bit (signed zeros included), or recorded runs would drift.
TEST(Quat, TurnsWithConstantZerosMatchTheFullArithmeticBitForBit) {
  volatile float hidden_zero = 0;  // the compiler cannot fold what it cannot see
  const float zero = hidden_zero;
  auto bits = [](Quat q) {
    return std::array{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                      std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
  };
  auto vbits = [](Vec3 v) {
    return std::array{std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                      std::bit_cast<std::uint32_t>(v.z)};
  };
  for (float yaw = -725.0f; yaw <= 725.0f; yaw += 0.37f) {
    SCOPED_TRACE(yaw);
    const Quat folded = Quat::euler({0, yaw, 0});
    const Quat full = Quat::euler({zero, yaw, zero});
    ASSERT_EQ(bits(folded), bits(full));
    ASSERT_EQ(bits(Quat::euler({yaw, 0, 0})), bits(Quat::euler({yaw, zero, zero})));
    ASSERT_EQ(bits(Quat::axis_angle({0, 1, 0}, yaw)), bits(Quat::axis_angle({zero, 1 + zero, zero}, yaw)));
    ASSERT_EQ(vbits(full.rotate({0, 0, 1})), vbits(full.rotate({zero, zero, 1 + zero})));
  }
}

TEST(Mat4, TrsScalesThenTurnsThenMoves) {
  const TrsCase cases[] = {
      {{0, 0, 0}, {}, {1, 1, 1}, {1, 2, 3}},
      {{10, 0, 0}, Quat::axis_angle({0, 1, 0}, 90), {2, 1, 1}, {1, 0, 0}},
      {{1, 2, 3}, Quat::euler({30, 45, 10}), {1, 2, 3}, {-1, 0.5f, 2}},
      {{-5, 0, 7}, Quat::axis_angle({1, 1, 0}, 120), {0.5f, 0.5f, 4}, {0, 1, -1}},
  };
  for (const TrsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t.x << "," << c.t.y << "," << c.t.z);
    expect_near(trs(c.t, c.q, c.s).transform_point(c.p), c.t + c.q.rotate(scale(c.s, c.p)));
    // rotation() turns the same way as the quaternion it is built from
    expect_near(rotation(c.q).transform_point(c.p), c.q.rotate(c.p));
  }
  // +x turned a quarter about +y ends on -z: the sign a mirrored matrix would get wrong
  expect_near(trs({10, 0, 0}, Quat::axis_angle({0, 1, 0}, 90), {2, 1, 1}).transform_point({1, 0, 0}),
              {10, 0, -2});
}

TEST(Mat4, AProductAppliesTheRightFactorFirst) {
  const Mat4 a = translation({5, 0, 0}), b = scaling({2, 2, 2});
  expect_near((a * b).transform_point({1, 1, 1}), {7, 2, 2});
  expect_near((b * a).transform_point({1, 1, 1}), {12, 2, 2});
  const Mat4 m = trs({1, 2, 3}, Quat::euler({10, 20, 30}), {1, 2, 1});
  const Mat4 n = look_at({4, 5, 6}, {0, 0, 0}, {0, 1, 0});
  expect_near((n * m).transform_point({0.5f, -1, 2}), n.transform_point(m.transform_point({0.5f, -1, 2})));
}

TEST(Mat4, PerspectiveMapsTheFrustumOntoTheCube) {
  const float fov = 60, aspect = 2, near_z = 0.5f, far_z = 100;
  const Mat4 p = perspective(fov, aspect, near_z, far_z);
  const float top = near_z * std::tan(fov * kDegToRad / 2);
  expect_near(p.transform_point({0, 0, -near_z}), {0, 0, -1});
  expect_near(p.transform_point({0, 0, -far_z}), {0, 0, 1});
  expect_near(p.transform_point({top * aspect, top, -near_z}), {1, 1, -1});
  // twice as far, the same edge of the view
  const float top_far = 2 * top;
  expect_near(p.transform_point({-top_far * aspect, -top_far, -2 * near_z}).x, -1, 1e-4f);
}

TEST(Mat4, OrthographicMapsTheBoxOntoTheCube) {
  const Mat4 o = orthographic(-4, 6, -1, 3, 1, 21);
  expect_near(o.transform_point({-4, -1, -1}), {-1, -1, -1});
  expect_near(o.transform_point({6, 3, -21}), {1, 1, 1});
  expect_near(o.transform_point({1, 1, -11}), {0, 0, 0});
}

TEST(Mat4, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
  const Vec3 eye{3, 4, -2}, target{3, 4, 8};
  const Mat4 v = look_at(eye, target, {0, 1, 0});
  expect_near(v.transform_point(eye), {0, 0, 0});
  expect_near(v.transform_point(target), {0, 0, -10});
  expect_near(v.transform_point(eye + Vec3{0, 1, 0}), {0, 1, 0});
  // looking along +z, the world's -x is on the right
  expect_near(v.transform_point(eye + Vec3{-1, 0, 0}), {1, 0, 0});
}

TEST(Mat4, LookAtStraightDownStillMakesAView) {
  // The view direction parallel to up leaves no side axis; the top-down camera does exactly this.
  const Vec3 eye{2, 50, 1};
  const Mat4 v = look_at(eye, {2, 0, 1}, {0, 1, 0});
  for (float x : v.m) EXPECT_TRUE(std::isfinite(x));
  expect_near(v.transform_point(eye), {0, 0, 0});
  expect_near(v.transform_point({2, 0, 1}), {0, 0, -50}, 1e-3f);
  // a metre along the ground stays a metre on screen
  EXPECT_NEAR((v.transform_point({3, 0, 1}) - v.transform_point({2, 0, 1})).length(), 1, 1e-4f);
}

}  // namespace
}  // namespace bl::test
