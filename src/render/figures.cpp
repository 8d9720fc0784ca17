/*
 * Builds people, the bus driver, a steering wheel and a door from boxes, cylinders and spheres
 * that span one unit about their own middle, each given its size, place and colour by a matrix.
 * Every figure function appends to the caller's vector and clears nothing, so several figures can
 * share one. Most parts are laid out in the figure's own frame and multiplied by its pose; the
 * driver's arms are the exception, worked out in world space because his hands are. Long parts go
 * through one helper that stretches a cylinder between two points, and no state is kept between
 * calls.
 */
#include "render/figures.h"

#include <algorithm>
#include <cmath>

namespace bl::render {

namespace {

constexpr Vec3 kSkin{0.93f, 0.75f, 0.6f};
constexpr Vec3 kTrousers{0.2f, 0.22f, 0.3f};
constexpr Vec3 kShoes{0.1f, 0.1f, 0.11f};
constexpr Vec3 kUniform{0.18f, 0.3f, 0.55f};
constexpr Vec3 kWheel{0.1f, 0.1f, 0.11f};
constexpr Vec3 kDoorway{0.05f, 0.05f, 0.06f};

constexpr float kLegSwingDegrees = 32;  // at a full stride
constexpr float kUpperArm = 0.3f, kForearm = 0.32f;

// A leg or an arm hanging from `top`, swung forward by `degrees` about the body's x.
Vec3 swung(Vec3 top, float length, float degrees) {
  // At 0 degrees the end hangs straight below `top`; positive angles carry it towards +z, the way
  // the body faces, and raise it along the arc, so the length stays the same.
  const float a = degrees * kDegToRad;
  return top + Vec3{0, -length * std::cos(a), length * std::sin(a)};
}

}  // namespace

// The cylinder stands along y, so it is turned from straight up to the direction a to b, stretched
// to their distance and centred halfway between them.
Mat4 limb(Vec3 a, Vec3 b, float thickness) {
  const Vec3 d = b - a;
  const float len = d.length();
  const Vec3 up{0, 1, 0};
  Quat q{};
  // Two points that coincide give no direction: the turn stays the identity and the length below
  // is held at 1 mm, so the matrix never flattens to nothing.
  if (len > 1e-5f) {
    const Vec3 dir = d * (1 / len);
    const Vec3 axis = cross(up, dir);
    const float s = axis.length();
    const float c = std::clamp(dot(up, dir), -1.0f, 1.0f);
    if (s > 1e-5f) {
      q = Quat::axis_angle(axis * (1 / s), std::atan2(s, c) * kRadToDeg);
    } else if (c < 0) {
      // Pointing straight down, the cross product vanishes and names no axis, so any level axis
      // will do for the half turn. Straight up needs no turn at all.
      q = Quat::axis_angle({1, 0, 0}, 180);
    }
  }
  return translation((a + b) * 0.5f) * rotation(q) * scaling({thickness, std::max(len, 1e-3f), thickness});
}

// Solves the triangle of shoulder, elbow and hand by the law of cosines: `along` is how far
// towards the hand the elbow lies, `out` how far it stands off that line. With bones of 0.3 and
// 0.32 and the hand 0.5 away, along is 0.2376 and out about 0.183.
Vec3 elbow_between(Vec3 shoulder, Vec3 hand, Vec3 hint, float upper, float lower) {
  Vec3 reach = hand - shoulder;
  float d = reach.length();
  if (d < 1e-4f) return shoulder + Vec3{0, -upper, 0};
  const Vec3 u = reach * (1 / d);
  // Held just short of the full reach, so a distant hand leaves the arm all but straight; `along`
  // and `out` then no longer depend on how far away the hand is.
  d = std::min(d, (upper + lower) * 0.999f);
  const float along = (upper * upper - lower * lower + d * d) / (2 * d);
  // Rounding, or a hand nearer than the difference of the two bones, can make this negative; the
  // floor of 0 keeps the root from giving NaN.
  const float out = std::sqrt(std::max(0.0f, upper * upper - along * along));
  // Only the part of the hint square to the arm's line counts. A hint on that line gives no side,
  // so the elbow drops downwards instead, and for an upright arm, where down fails too, it goes to
  // +x.
  Vec3 side = (hint - shoulder) - u * dot(hint - shoulder, u);
  if (side.length() < 1e-4f) side = Vec3{0, -1, 0} - u * dot(Vec3{0, -1, 0}, u);
  if (side.length() < 1e-4f) side = {1, 0, 0};
  return shoulder + u * along + side.normalized() * out;
}

void person_figure(const Mat4& pose, const PersonLook& look, std::vector<FigureSolid>& out) {
  auto put = [&](MeshKind mesh, const Mat4& local, Vec3 color) {
    out.push_back({mesh, pose * local, color});
  };
  // Held to a range so that an odd collider still gives a body of human size; hips, shoulders and
  // trunk all scale from it, while heights and the head stay fixed.
  const float r = std::clamp(look.radius, 0.15f, 0.5f);
  const float hip_x = r * 0.38f;
  const float shoulder_x = r * 0.9f + 0.06f;
  // The seated pose ignores phase and stride, and its heights are measured from the floor under
  // the feet, as in the standing one.
  if (look.seated) {
    // On a seat: thighs forward, shins down, hands in the lap.
    const float hip = 0.55f;
    for (float sx : {-1.0f, 1.0f}) {
      const Vec3 h{sx * hip_x, hip, 0}, knee{sx * hip_x, hip, 0.45f}, foot{sx * hip_x, 0.08f, 0.52f};
      put(MeshKind::Cylinder, limb(h, knee, 0.17f), kTrousers);
      put(MeshKind::Cylinder, limb(knee, foot, 0.15f), kTrousers);
      const Vec3 shoulder{sx * shoulder_x, hip + 0.5f, 0.02f};
      put(MeshKind::Cylinder, limb(shoulder, {sx * (hip_x + 0.08f), hip + 0.1f, 0.3f}, 0.11f), look.shirt);
    }
    put(MeshKind::Cylinder, translation({0, hip + 0.3f, 0}) * scaling({r * 1.8f, 0.6f, r * 1.5f}),
        look.shirt);
    put(MeshKind::Sphere, translation({0, hip + 0.78f, 0.02f}) * scaling({0.34f, 0.38f, 0.34f}), kSkin);
    return;
  }
  // Walking: the legs swing in turn, the arms against them.
  const float swing = kLegSwingDegrees * std::clamp(look.stride, 0.0f, 1.0f) * std::sin(look.phase);
  const float hip = 0.9f;
  for (float sx : {-1.0f, 1.0f}) {
    const Vec3 h{sx * hip_x, hip, 0};
    // The leg ends 0.06 above the ground when it hangs straight; the shoe's middle is 0.02 lower
    // and the shoe 0.08 tall, so its sole just touches the ground.
    const Vec3 foot = swung(h, hip - 0.06f, sx * swing);
    put(MeshKind::Cylinder, limb(h, foot, 0.16f), kTrousers);
    put(MeshKind::Box, translation(foot + Vec3{0, -0.02f, 0.05f}) * scaling({0.13f, 0.08f, 0.26f}), kShoes);
    const Vec3 shoulder{sx * shoulder_x, 1.38f, 0};
    put(MeshKind::Cylinder, limb(shoulder, swung(shoulder, 0.6f, -sx * swing * 0.8f), 0.11f), look.shirt);
  }
  put(MeshKind::Cylinder, translation({0, 1.15f, 0}) * scaling({r * 1.8f, 0.6f, r * 1.6f}), look.shirt);
  put(MeshKind::Sphere, translation({0, 1.62f, 0}) * scaling({0.34f, 0.38f, 0.34f}), kSkin);
}

void driver_figure(const Mat4& pose, const DriverArms& arms, std::vector<FigureSolid>& body,
                   std::vector<FigureSolid>& out) {
  auto put_local = [&](MeshKind mesh, const Mat4& local, Vec3 color) {
    body.push_back({mesh, pose * local, color});
  };
  // Seated with the hips at the driver's origin.
  for (float sx : {-1.0f, 1.0f}) {
    const Vec3 h{sx * 0.11f, 0, 0}, knee{sx * 0.13f, 0.02f, 0.45f}, foot{sx * 0.13f, -0.45f, 0.55f};
    put_local(MeshKind::Cylinder, limb(h, knee, 0.17f), kTrousers);
    put_local(MeshKind::Cylinder, limb(knee, foot, 0.15f), kTrousers);
  }
  put_local(MeshKind::Cylinder, translation({0, 0.3f, 0}) * scaling({0.44f, 0.6f, 0.3f}), kUniform);
  put_local(MeshKind::Sphere, translation({0, 0.78f, 0.02f}) * scaling({0.3f, 0.34f, 0.3f}), kSkin);
  // The arms, in world space: shoulder, elbow towards its hint, hand on its grip.
  const Vec3 shoulders[] = {pose.transform_point({-0.2f, 0.52f, 0}), pose.transform_point({0.2f, 0.52f, 0})};
  // Hands and hints already are world points, so only the shoulders go through the pose, and the
  // arm solids below must not be multiplied by it again.
  const Vec3 hands[] = {arms.left_hand, arms.right_hand};
  const Vec3 hints[] = {arms.left_hint, arms.right_hint};
  for (int i = 0; i < 2; ++i) {
    const Vec3 elbow = elbow_between(shoulders[i], hands[i], hints[i], kUpperArm, kForearm);
    out.push_back({MeshKind::Cylinder, limb(shoulders[i], elbow, 0.1f), kUniform});
    out.push_back({MeshKind::Cylinder, limb(elbow, hands[i], 0.085f), kUniform});
    out.push_back({MeshKind::Sphere, translation(hands[i]) * scaling({0.09f, 0.09f, 0.09f}), kSkin});
  }
}

void steering_wheel_figure(const Mat4& pose, std::vector<FigureSolid>& out) {
  // A rim of short bars round the hub and three spokes, so the road shows through it in the cockpit
  // view; a light mark at the top of the rim shows it turning.
  constexpr int kRimBars = 18;
  constexpr float kRadius = 0.215f, kRim = 0.035f;
  // The side of an 18-sided ring drawn round the circle, 2 * 0.215 * tan(10 degrees), about 0.076,
  // plus 4 mm so that neighbouring bars overlap and leave no gaps at the corners.
  const float bar = 2 * kRadius * std::tan(180.0f / kRimBars * kDegToRad) + 0.004f;
  for (int i = 0; i < kRimBars; ++i) {
    const Quat at = Quat::axis_angle({0, 1, 0}, 360.0f * static_cast<float>(i) / kRimBars);
    out.push_back({MeshKind::Box,
                   pose * rotation(at) * translation({0, 0, kRadius}) * scaling({bar, kRim, kRim}), kWheel});
  }
  out.push_back({MeshKind::Cylinder, pose * scaling({0.09f, 0.045f, 0.09f}), {0.3f, 0.3f, 0.32f}});
  // Spokes to the left, the right and the bottom of the rim, as the driver sees it.
  for (const float degrees : {90.0f, 180.0f, 270.0f}) {
    const Quat at = Quat::axis_angle({0, 1, 0}, degrees);
    out.push_back({MeshKind::Box,
                   pose * rotation(at) * translation({0, 0, kRadius / 2}) * scaling({0.03f, 0.025f, kRadius}),
                   {0.3f, 0.3f, 0.32f}});
  }
  // Sits on the first bar, at the pose's +z. Being 1 cm taller than the rim and raised by 5 mm, it
  // stays level with the rim underneath and stands 1 cm proud on top.
  out.push_back({MeshKind::Box,
                 pose * translation({0, 0.005f, kRadius}) * scaling({0.06f, kRim + 0.01f, 0.05f}),
                 {0.9f, 0.85f, 0.3f}});
}

void door_figure(const Mat4& pose, float width, float height, float open, Vec3 glass,
                 std::vector<FigureSolid>& out) {
  open = std::clamp(open, 0.0f, 1.0f);
  // A dark sheet just inside the door stands for the opening; it is left out while the leaves are
  // as good as shut.
  if (open > 0.02f)
    out.push_back(
        {MeshKind::Box, pose * translation({-0.01f, 0, 0}) * scaling({0.02f, height, width}), kDoorway});
  const float turn = 80 * open;
  for (float s : {-1.0f, 1.0f}) {
    // Read from the right: the leaf is sized, shifted so that its outer edge lies on the hinge,
    // turned there, then moved to its end of the doorway. For a width of 1.2 the hinges are at z =
    // -0.6 and 0.6 and the shut leaves' middles at -0.3 and 0.3. The turn's sign follows the side,
    // so both leaves swing towards -x, into the bus.
    const Mat4 leaf = pose * translation({0, 0, s * width / 2}) *
                      rotation(Quat::axis_angle({0, 1, 0}, s * turn)) * translation({0, 0, -s * width / 4}) *
                      scaling({0.05f, height, width / 2 - 0.02f});
    out.push_back({MeshKind::Box, leaf, glass});
  }
}

}  // namespace bl::render
