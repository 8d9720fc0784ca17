/*
 * Turns a collider's fields into a Box2D shape in stages, and tells whether either end has
 * changed. ShapeFields remembers the raw fields, outline_of carries them through the object's
 * transform into the host's frame, same_outline compares two results, and box2d_shape makes the
 * final circle or convex polygon. The kind passed around must be the one kind_of gave for that
 * same collider, because the casts that rely on it are unchecked.
 */
#include "platform/physics/shape.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/object.h"
#include "platform/physics/collider.h"

namespace bl::physics_detail {

namespace {

// Comparing bits lets a NaN equal itself and tells 0 from -0, which == on floats would not.
std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

// Twice the signed area of the triangle o, a, b: positive when the path turns left at a, zero when
// the three are in line.
float cross2(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull with near points welded, so Box2D is never handed a polygon it would refuse.
std::vector<b2Vec2> hull_of(std::vector<b2Vec2> pts) {
  // Sorting by x, then y, is what lets the two passes below build the hull as a lower and an upper
  // chain.
  std::sort(pts.begin(), pts.end(),
            [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<b2Vec2> welded;
  for (b2Vec2 p : pts) {
    // The limit is on the squared distance, so points closer than 1 cm to one already kept are
    // dropped.
    bool near =
        std::any_of(welded.begin(), welded.end(), [&](b2Vec2 q) { return b2DistanceSquared(p, q) < 1e-4f; });
    if (!near) welded.push_back(p);
  }
  if (welded.size() < 3) return {};
  std::vector<b2Vec2> h(2 * welded.size());
  std::size_t k = 0;
  // Lower chain, left to right. Popping on zero as well removes points in the middle of a straight
  // edge.
  for (std::size_t i = 0; i < welded.size(); ++i) {
    while (k >= 2 && cross2(h[k - 2], h[k - 1], welded[i]) <= 0) --k;
    h[k++] = welded[i];
  }
  // Upper chain, right to left, skipping the last point, which is already in. `lower` stops the
  // pops from eating into the finished lower chain.
  for (std::size_t i = welded.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross2(h[k - 2], h[k - 1], welded[i]) <= 0) --k;
    h[k++] = welded[i];
  }
  // The upper chain ends on the starting point again, so the last entry is a repeat. For (0,0),
  // (1,0), (2,0) k is 3 and two points remain, which the size check below rejects.
  h.resize(k - 1);
  // The fan of triangles sums to twice the area, so the limit stands for half its value in square
  // metres.
  float area = 0;
  for (std::size_t i = 1; i + 1 < h.size(); ++i) area += cross2(h[0], h[i], h[i + 1]);
  if (h.size() < 3 || area < 1e-5f) return {};
  return h;
}

bool near(float a, float b) {
  // Negated so that a NaN difference counts as near; with <= such an outline would differ even
  // from itself.
  return !(std::fabs(a - b) > 1e-4f);
}

bool near(b2Vec2 a, b2Vec2 b) {
  return near(a.x, b.x) && near(a.y, b.y);
}

}  // namespace

ShapeKind kind_of(const Collider& c) {
  if (dynamic_cast<const CircleCollider*>(&c)) return ShapeKind::Circle;
  if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::Box;
  if (dynamic_cast<const PolygonCollider*>(&c)) return ShapeKind::Polygon;
  return ShapeKind::None;
}

bool ShapeFields::matches(const Collider& c, ShapeKind kind) const {
  // Must fill the slots just as take() does. Height is left out, so changing only a y value still
  // matches.
  std::array<std::uint32_t, 4> now{bits(c.center.x), bits(c.center.z), 0, 0};
  if (kind == ShapeKind::Circle) {
    now[2] = bits(static_cast<const CircleCollider&>(c).radius);
  } else if (kind == ShapeKind::Box) {
    const auto& box = static_cast<const BoxCollider&>(c);
    now[2] = bits(box.size.x);
    now[3] = bits(box.size.z);
  }
  if (now != scalars) return false;
  if (kind != ShapeKind::Polygon) return true;
  const auto& pts = static_cast<const PolygonCollider&>(c).points;
  // Stored flat as x, z pairs: 3 points make 6 entries.
  if (points.size() != 2 * pts.size()) return false;
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (bits(pts[i].x) != points[2 * i] || bits(pts[i].z) != points[2 * i + 1]) return false;
  return true;
}

void ShapeFields::take(const Collider& c, ShapeKind kind) {
  scalars = {bits(c.center.x), bits(c.center.z), 0, 0};
  if (kind == ShapeKind::Circle) {
    scalars[2] = bits(static_cast<const CircleCollider&>(c).radius);
  } else if (kind == ShapeKind::Box) {
    const auto& box = static_cast<const BoxCollider&>(c);
    scalars[2] = bits(box.size.x);
    scalars[3] = bits(box.size.z);
  }
  points.clear();
  if (kind != ShapeKind::Polygon) return;
  for (const Vec3& p : static_cast<const PolygonCollider&>(c).points) {
    points.push_back(bits(p.x));
    points.push_back(bits(p.z));
  }
}

void outline_of(const Collider& c, ShapeKind kind, const Pose& host, Outline& out) {
  const Transform& t = c.object().transform();
  // Points go out to the world and back through this transform's inverse. With the host at (10, 5)
  // and yaw 90, a world point (12, 5) becomes (0, 2): 2 m straight ahead of it.
  b2Transform hx(to_b2(host), b2Rot(angle_of(host)));
  auto local = [&](float lx, float lz) {
    Vec3 w = t.transform_point({lx + c.center.x, 0, lz + c.center.z});
    return b2MulT(hx, b2Vec2(w.x, w.z));
  };
  out.count = 0;
  if (kind == ShapeKind::Circle) {
    const auto& circle = static_cast<const CircleCollider&>(c);
    out.form = Outline::Form::Circle;
    out.centre = local(0, 0);
    Vec3 s = t.lossy_scale();
    // A circle can't be stretched, so the larger ground scale wins: radius 0.5 at scale x 2, z -3
    // gives 1.5.
    out.radius = circle.radius * std::max(std::fabs(s.x), std::fabs(s.z));
  } else if (kind == ShapeKind::Box) {
    const auto& box = static_cast<const BoxCollider&>(c);
    float hx2 = box.size.x * 0.5f, hz = box.size.z * 0.5f;
    out.form = Outline::Form::Polygon;
    out.count = 4;
    out.points[0] = local(-hx2, -hz);
    out.points[1] = local(hx2, -hz);
    out.points[2] = local(hx2, hz);
    out.points[3] = local(-hx2, hz);
  } else if (kind == ShapeKind::Polygon) {
    const auto& poly = static_cast<const PolygonCollider&>(c);
    out.form = Outline::Form::Polygon;
    // The full count is kept even when it exceeds the array, so box2d_shape can refuse the
    // polygon; the loop stops at the array's end.
    out.count = poly.points.size();
    for (std::size_t i = 0; i < out.count && i < out.points.size(); ++i)
      out.points[i] = local(poly.points[i].x, poly.points[i].z);
  } else {
    out.form = Outline::Form::None;
  }
}

bool same_outline(const Outline& a, const Outline& b) {
  if (a.form != b.form) return false;
  switch (a.form) {
    case Outline::Form::None:
      return true;
    case Outline::Form::Circle:
      return near(a.centre, b.centre) && near(a.radius, b.radius);
    case Outline::Form::Polygon:
      if (a.count != b.count) return false;
      for (std::size_t i = 0; i < a.count && i < a.points.size(); ++i)
        if (!near(a.points[i], b.points[i])) return false;
      return true;
  }
  return false;
}

// The result points into the caller's `circle` or `polygon`, so it lasts no longer than they do.
const b2Shape* box2d_shape(const Outline& o, b2CircleShape& circle, b2PolygonShape& polygon) {
  if (o.form == Outline::Form::Circle) {
    // Written this way to turn away NaN along with zero and negative radii.
    if (!(o.radius > 0)) return nullptr;
    circle.m_p = o.centre;
    circle.m_radius = o.radius;
    return &circle;
  }
  if (o.form != Outline::Form::Polygon || o.count < 3 || o.count > o.points.size()) return nullptr;
  std::vector<b2Vec2> h =
      hull_of({o.points.begin(), o.points.begin() + static_cast<std::ptrdiff_t>(o.count)});
  if (h.empty()) return nullptr;
  // The hull has no more points than the outline, so it stays within Box2D's vertex limit.
  polygon.Set(h.data(), static_cast<int32>(h.size()));
  return &polygon;
}

}  // namespace bl::physics_detail
