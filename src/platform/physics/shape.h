#pragma once
// Internal: a collider's shape. What it is made from (the component's own fields, to tell a change), the
// outline built from them in its body's frame, and the Box2D shape made from that outline.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "platform/physics/pose.h"

namespace bl {

class Collider;

namespace physics_detail {

enum class ShapeKind : std::uint8_t { Box, Circle, Polygon, None };

ShapeKind kind_of(const Collider& c);

// The shape's own fields, bit for bit: an unchanged field always reads as unchanged and a changed one
// never does.
struct ShapeFields {
  std::array<std::uint32_t, 4> scalars{};  // centre x, z and size x, z or radius
  std::vector<std::uint32_t> points;       // a polygon's points' x, z

  bool matches(const Collider& c, ShapeKind kind) const;
  void take(const Collider& c, ShapeKind kind);
};

// The collider's outline in its host's frame, in Box2D coordinates.
struct Outline {
  enum class Form : std::uint8_t { None, Circle, Polygon };
  Form form = Form::None;
  b2Vec2 centre{0, 0};  // a circle's
  float radius = 0;
  std::size_t count = 0;  // a polygon's points as given; past b2_maxPolygonVertices only this is kept
  std::array<b2Vec2, b2_maxPolygonVertices> points{};
};

// `host` is the pose the outline is taken against: the body's, or the collider's own when static.
void outline_of(const Collider& c, ShapeKind kind, const Pose& host, Outline& out);

// The same form and size, with every coordinate within 0.1 mm.
bool same_outline(const Outline& a, const Outline& b);

// The Box2D shape of an outline, in `circle` or `polygon` (a polygon made convex, near points welded), or
// nullptr when it has none usable: a radius of zero, fewer than 3 or more than 8 points, no area.
const b2Shape* box2d_shape(const Outline& o, b2CircleShape& circle, b2PolygonShape& polygon);

}  // namespace physics_detail
}  // namespace bl
