// A collider's shape as physics builds it: outlines in the body's frame, the Box2D shapes made from them,
// and colliders that keep up with what the game does to their objects while the body moves.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "platform/physics/shape.h"

namespace bl::test {
namespace {

using physics_detail::box2d_shape;
using physics_detail::kind_of;
using physics_detail::Outline;
using physics_detail::outline_of;
using physics_detail::Pose;
using physics_detail::same_outline;

struct ShapeCase {
  const char* name;
  std::function<Collider&(Object&)> make;
  Vec3 scale;
  int vertices;  // of the Box2D polygon; 0: a circle; -1: no usable shape
  float radius;  // of the circle
  float area;    // of the polygon, in the body's frame
};

float polygon_area(const b2PolygonShape& p) {
  float a = 0;
  for (int i = 0; i < p.m_count; ++i) a += b2Cross(p.m_vertices[i], p.m_vertices[(i + 1) % p.m_count]);
  return a * 0.5f;
}

TEST(Shape, OutlinesBecomeTheBox2dShapesTheyDescribe) {
  auto box = [](Vec3 size) {
    return [size](Object& o) -> Collider& {
      o.add_component<BoxCollider>().size = size;
      return *o.get_component<BoxCollider>();
    };
  };
  auto circle = [](float r) {
    return [r](Object& o) -> Collider& {
      o.add_component<CircleCollider>().radius = r;
      return *o.get_component<CircleCollider>();
    };
  };
  auto polygon = [](std::vector<Vec3> pts) {
    return [pts](Object& o) -> Collider& {
      o.add_component<PolygonCollider>().points = pts;
      return *o.get_component<PolygonCollider>();
    };
  };
  const ShapeCase cases[] = {
      {"box", box({2, 1, 4}), {1, 1, 1}, 4, 0, 8},
      {"scaled box", box({2, 1, 4}), {2, 1, 0.5f}, 4, 0, 8},
      {"circle takes the larger scale", circle(0.5f), {3, 1, 2}, 0, 1.5f, 0},
      {"concave polygon made convex",
       polygon({{0, 0, 0}, {2, 0, 0}, {1, 0, 0.5f}, {2, 0, 2}, {0, 0, 2}}),
       {1, 1, 1},
       4,
       0,
       4},
      {"near points welded",
       polygon({{0, 0, 0}, {0.001f, 0, 0}, {1, 0, 0}, {0, 0, 1}}),
       {1, 1, 1},
       3,
       0,
       0.5f},
      {"two points", polygon({{0, 0, 0}, {1, 0, 0}}), {1, 1, 1}, -1, 0, 0},
      {"nine points",
       polygon({{0, 0, 0},
                {1, 0, 0},
                {2, 0, 0.2f},
                {3, 0, 0.6f},
                {3.5f, 0, 1.2f},
                {3.6f, 0, 2},
                {3, 0, 3},
                {1, 0, 3.2f},
                {0, 0, 2}}),
       {1, 1, 1},
       -1,
       0,
       0},
      {"points in a line", polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), {1, 1, 1}, -1, 0, 0},
      {"zero radius", circle(0), {1, 1, 1}, -1, 0, 0},
      {"flat box", box({2, 1, 0}), {1, 1, 1}, -1, 0, 0},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Object& host = world.create_object("Host");
    host.transform().set_position({40, 0, -7});
    host.transform().set_euler_angles({0, 30, 0});
    Object& o = world.create_object("Part", &host);
    o.transform().set_local_position({1, 0, 2});
    o.transform().set_local_scale(c.scale);
    Collider& col = c.make(o);
    Outline outline;
    outline_of(col, kind_of(col), Pose{40, -7, 30}, outline);
    b2CircleShape circle_shape;
    b2PolygonShape polygon_shape;
    const b2Shape* shape = box2d_shape(outline, circle_shape, polygon_shape);
    if (c.vertices < 0) {
      EXPECT_EQ(shape, nullptr);
      continue;
    }
    ASSERT_NE(shape, nullptr);
    if (c.vertices == 0) {
      ASSERT_EQ(shape, &circle_shape);
      EXPECT_NEAR(circle_shape.m_radius, c.radius, 1e-5f);
      // Its centre is the part's place in the host's frame.
      EXPECT_NEAR(circle_shape.m_p.x, 1, 1e-4f);
      EXPECT_NEAR(circle_shape.m_p.y, 2, 1e-4f);
    } else {
      ASSERT_EQ(shape, &polygon_shape);
      EXPECT_EQ(polygon_shape.m_count, c.vertices);
      EXPECT_NEAR(polygon_area(polygon_shape), c.area * c.scale.x * c.scale.z, 1e-3f);
    }
  }
}

TEST(Shape, OutlinesCompareWithinATenthOfAMillimetre) {
  Outline a;
  a.form = Outline::Form::Polygon;
  a.count = 3;
  a.points[0] = {0, 0};
  a.points[1] = {1, 0};
  a.points[2] = {0, 1};
  Outline b = a;
  b.points[2].y += 5e-5f;
  EXPECT_TRUE(same_outline(a, b));
  b.points[2].y += 1e-4f;
  EXPECT_FALSE(same_outline(a, b));
  Outline c = a;
  c.count = 4;
  EXPECT_FALSE(same_outline(a, c));
  Outline circle;
  circle.form = Outline::Form::Circle;
  circle.radius = 1;
  Outline bigger = circle;
  bigger.radius = 1.001f;
  EXPECT_FALSE(same_outline(circle, bigger));
  EXPECT_FALSE(same_outline(a, circle));
  EXPECT_TRUE(same_outline(Outline{}, Outline{}));
}

// A kinematic body the game moves about, with its collider on its own object, beside a zone: what the game
// does to the object between steps reaches the collider's shape, and moving and turning it alone do not
// bend it.
struct FollowCase {
  const char* name;
  Vec3 size;                // the body's box
  Vec3 zone_at;             // a 2 x 2 zone
  void (*change)(Object&);  // given the collider's object
  const char* heard;        // by the zone, on the step after the change
  bool on_part = false;     // the collider on a part below the body's object, not on that object
};

class Follow : public PhysicsWorld, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(Follow, TheShapeFollowsTheObject) {
  const FollowCase& c = GetParam();
  Object& zone = object("Zone", c.zone_at);
  box(zone, {2, 1, 2}, true);
  auto& ears = zone.add_component<Listener>();
  Object& walker = object("Walker", {0, 0, 0});
  Object& shaped = c.on_part ? object("Part", {0, 0, 0}, &walker) : walker;
  box(shaped, c.size);
  body(walker, true);
  // Walked about on the ground first, as the game does, ending where it began.
  for (int i = 1; i <= 20; ++i) {
    const float t = static_cast<float>(i % 20) * 0.05f;
    walker.transform().set_position({0.2f * t, 0, 0.1f * t});
    walker.transform().set_euler_angles({0, 9.0f * static_cast<float>(i % 20), 0});
    steps();
  }
  ears.take();
  c.change(shaped);
  steps(2);
  EXPECT_EQ(ears.take().substr(0, std::string(c.heard).size()), c.heard);
}

void scale_up(Object& o) {
  o.transform().set_local_scale({5, 1, 1});
}
void turn(Object& o) {
  o.transform().set_euler_angles({0, 90, 0});
}
void tilt(Object& o) {
  o.transform().set_euler_angles({60, 0, 0});
}
void move_away(Object& o) {
  o.transform().set_position({0, 0, -2});
}
void shift(Object& o) {
  o.transform().set_local_position({2, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Shape, Follow,
    ::testing::Values(FollowCase{"Scaled", {1, 1, 1}, {3, 0, 0}, scale_up, "trigger enter"},
                      FollowCase{"Turned", {1, 1, 6}, {3, 0, 0}, turn, "trigger enter"},
                      FollowCase{"Tilted", {1, 1, 8}, {0, 0, 3.5f}, tilt, "trigger exit"},
                      FollowCase{"MovedAway", {1, 1, 8}, {0, 0, 3.5f}, move_away, "trigger exit"},
                      FollowCase{"PartScaled", {1, 1, 1}, {3, 0, 0}, scale_up, "trigger enter", true},
                      FollowCase{"PartTurned", {1, 1, 6}, {3, 0, 0}, turn, "trigger enter", true},
                      FollowCase{"PartShifted", {1, 1, 1}, {3, 0, 0}, shift, "trigger enter", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A part moved from one body to another belongs to the new one: its contacts are heard there.
TEST_F(PhysicsWorld, APartMovedToAnotherBodyIsHeardThere) {
  Object& zone = object("Zone", {0, 0, 0});
  box(zone, {2, 1, 2}, true);
  Object& first = object("First", {0, 0, 5});
  body(first, true);
  auto& first_ears = first.add_component<Listener>();
  Object& second = object("Second", {0, 0, -5});
  body(second, true);
  auto& second_ears = second.add_component<Listener>();
  Object& part = object("Part", {0, 0, 0}, &first);
  box(part);
  steps();
  EXPECT_EQ(first_ears.take(), "trigger enter");
  part.set_parent(&second);
  steps();
  EXPECT_EQ(first_ears.take(), "");
  EXPECT_EQ(second_ears.take(), "trigger stay");
  EXPECT_EQ(part.get_component<Collider>()->attached_body(), second.get_component<RigidBody>());
}

}  // namespace
}  // namespace bl::test
