#pragma once
// The moving figures of the 3D view, as simple solids: people walking or seated, the driver with his
// hands on the steering wheel, and the bus door's two leaves. Pure geometry from poses and animation
// values; which object gets which figure, and the values carried between frames, are scene_visuals's.

#include <vector>

#include "platform/core/mat4.h"
#include "platform/core/math.h"
#include "render/meshes.h"

namespace bl::render {

struct FigureSolid {
  MeshKind mesh = MeshKind::Box;
  Mat4 model;
  Vec3 color{1, 1, 1};
};

struct PersonLook {
  float radius = 0.3f;  // of the body, from the person's collider
  Vec3 shirt{0.5f, 0.5f, 0.5f};
  float phase = 0;   // the walk cycle, radians
  float stride = 0;  // 0 standing to 1 a full stride, from the walking speed
  bool seated = false;
};

// A person standing at `pose` (feet on its origin, facing +z).
void person_figure(const Mat4& pose, const PersonLook& look, std::vector<FigureSolid>& out);

// The driver seated at `pose` (the driver object's world pose), his arms from the shoulders to the hands'
// goals, bent towards the elbow hints. Hands and hints are world points.
// The body is apart from the arms, for the cockpit view, which looks from the driver's head.
struct DriverArms {
  Vec3 left_hand, right_hand, left_hint, right_hint;
};
void driver_figure(const Mat4& pose, const DriverArms& arms, std::vector<FigureSolid>& body,
                   std::vector<FigureSolid>& arms_out);

// A steering wheel lying at `pose` (its rim in the pose's x/z plane), turning about the pose's y.
void steering_wheel_figure(const Mat4& pose, std::vector<FigureSolid>& out);

// The two leaves of a door in a bus's right side, centred at `pose` (+z along the bus, +x out of it),
// `width` long and `height` tall, folded inward as `open` goes from 0 (shut) to 1.
void door_figure(const Mat4& pose, float width, float height, float open, Vec3 glass,
                 std::vector<FigureSolid>& out);

// Where the elbow of an arm goes: the two bones meet on the side of the hint, or straight when the hand is
// out of reach.
Vec3 elbow_between(Vec3 shoulder, Vec3 hand, Vec3 hint, float upper, float lower);

// A cylinder of `thickness` from a to b.
Mat4 limb(Vec3 a, Vec3 b, float thickness);

}  // namespace bl::render
