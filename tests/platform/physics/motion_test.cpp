// Bodies and their objects: the ground-plane mapping, forces, and the transform kept in step both ways.

#include <cmath>
#include <ostream>

#include "physics_test_support.h"
#include "platform/data/scene_loader.h"
#include "platform/data/type_registry.h"

namespace bl::test {
namespace {

using Motion = PhysicsWorld;

// Pushes, places and loads rigid bodies and checks where their objects end up. The simulation is
// flat: x, z and yaw take part in it, while height, pitch and roll stay the object's own. Poses
// flow both ways, as a step writes the body's pose back to the transform and a transform set
// between steps moves the body. Yaw is in degrees and grows from +z towards +x. Steps last 0.02 s,
// so 50 of them make the one second behind the expected distances. The last tests fill the same
// components through registered fields and scene text.
float yaw_of(const Object& o) {
  return bl::yaw_of(o.transform().forward());
}

struct PushCase {
  const char* name;
  std::function<void(RigidBody&, Object&)> each_step;  // for 1 s
  Vec3 position;                                       // where the object ends up
  float yaw;                                           // and its heading
  // Applies to x and z alone. Forces need 0.03 because stepping overshoots the formula: 2 m/s2
  // over 50 steps gives 2 * 0.0004 * 1275 = 1.02 m instead of 1.
  float tolerance;
};
void PrintTo(const PushCase& c, std::ostream* os) {
  *os << c.name;
}

class Push : public Motion, public ::testing::WithParamInterface<PushCase> {};

TEST_P(Push, MovesTheObjectAsTheWorldMeansIt) {
  const PushCase& c = GetParam();
  Object& o = object("Crate", {0, 0, 0});
  box(o);
  RigidBody& rb = body(o);
  rb.mass = 2;
  for (int i = 0; i < 50; ++i) {
    // The action runs before every step, since a force acts for one step and must be given anew to
    // stay constant.
    c.each_step(rb, o);
    steps();
  }
  Vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, c.position.x, c.tolerance);
  // Held far tighter than x and z, because no push in the ground plane may touch the height.
  EXPECT_NEAR(p.y, c.position.y, 1e-5f);
  EXPECT_NEAR(p.z, c.position.z, c.tolerance);
  EXPECT_NEAR(yaw_of(o), c.yaw, 0.5f);
}

// Constant force F on 2 kg for 1 s: a = F / 2, distance a / 2 (a touch more: Box2D moves after each
// velocity update).
INSTANTIATE_TEST_SUITE_P(Mapping, Push,
                         ::testing::Values(PushCase{"ForceAlongZ",
                                                    [](RigidBody& rb, Object&) {
                                                      rb.add_force({0, 0, 4});
                                                    },
                                                    {0, 0, 1},
                                                    0,
                                                    0.03f},
                                           PushCase{"ForceAlongX",
                                                    [](RigidBody& rb, Object&) {
                                                      rb.add_force({-4, 0, 0});
                                                    },
                                                    {-1, 0, 0},
                                                    0,
                                                    0.03f},
                                           PushCase{"VelocityAlongX",
                                                    [](RigidBody& rb, Object&) {
                                                      rb.set_velocity({3, 0, 0});
                                                    },
                                                    {3, 0, 0},
                                                    0,
                                                    1e-3f},
                                           PushCase{
                                               "SpinTowardsPositiveYaw",
                                               [](RigidBody& rb, Object&) { rb.set_angular_velocity(45); },
                                               {},
                                               45,
                                               1e-3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Motion, TorqueAndOffCentreForcesTurnTowardsIncreasingYaw) {
  Object& o = object("Crate", {0, 0, 0});
  box(o);
  RigidBody& rb = body(o);
  // The torque acts for a single step. The spin it leaves must then turn the object over the next
  // ten, so both the rate and the heading are checked for sign.
  rb.add_torque(1);
  steps();
  EXPECT_GT(rb.angular_velocity(), 0);
  steps(10);
  EXPECT_GT(yaw_of(o), 0);

  // Placed 10 m off so that the two crates never touch. The force below is applied at a point in
  // world space, 1 m ahead of this centre.
  Object& p = object("Pushed", {10, 0, 0});
  box(p);
  RigidBody& pb = body(p);
  // Shoving the nose (+z) towards +x turns +z towards +x.
  pb.add_force_at_position({1, 0, 0}, {10, 0, 1});
  steps();
  EXPECT_GT(pb.angular_velocity(), 0);
  EXPECT_GT(pb.velocity().x, 0);
}

TEST_F(Motion, PointVelocityOfASpinningBody) {
  Object& o = object("Wheel", {0, 0, 0});
  box(o);
  RigidBody& rb = body(o, true);
  for (bool made : {false, true}) {  // asked before the first step, and of the live body
    SCOPED_TRACE(made ? "live" : "before the first step");
    rb.set_angular_velocity(90);
    Vec3 centre = o.transform().position();
    // 90 degrees a second is about 1.571 rad/s, and at 1 m from the centre that gives 1.571 m/s
    // along x.
    Vec3 v = rb.point_velocity(centre + Vec3{0, 0, 1});  // the nose swings towards +x
    EXPECT_NEAR(v.x, kDegToRad * 90, 1e-4f);
    EXPECT_NEAR(v.z, 0, 1e-4f);
    EXPECT_NEAR(rb.angular_velocity(), 90, 1e-3f);
    // Back to zero before the step, so the second round has to set the spin on the live body and
    // cannot find it left over from the first.
    rb.set_angular_velocity(0);
    steps();
  }
}

TEST_F(Motion, MassIsTheComponentsWhateverTheShapes) {
  Object& o = object("Bus", {0, 0, 0});
  box(o, {2.5f, 3, 12});
  RigidBody& rb = body(o);
  rb.mass = 6000;
  steps();
  EXPECT_FLOAT_EQ(rb.get_mass(), 6000);
  // 6000 N on 6000 kg is 1 m/s2, so one step of 0.02 s gives 0.02 m/s. A mass worked out from the
  // 2.5 by 12 m footprint would give another speed.
  rb.add_force({0, 0, 6000});
  steps();
  EXPECT_NEAR(rb.velocity().z, 0.02f, 1e-5f);
}

TEST_F(Motion, PlacingAnObjectMovesItsBody) {
  Object& zone = object("Zone", {20, 0, 5});
  box(zone, {2, 1, 2}, true);
  auto& ears = zone.add_component<Listener>();
  Object& o = object("Crate", {0, 0, 0});
  box(o);
  body(o);
  steps();
  // The body is live by now, so the step must take the new pose from the transform and not write
  // the old one back over it. Two stays after the enter show that the crate remains there.
  o.transform().set_position({20, 0, 5});
  steps(3);
  EXPECT_NEAR(o.transform().position().x, 20, 1e-4f);
  EXPECT_NEAR(o.transform().position().z, 5, 1e-4f);
  EXPECT_EQ(ears.take(), "trigger enter,trigger stay,trigger stay");
}

TEST_F(Motion, WriteBackKeepsHeightPitchAndRoll) {
  Object& o = object("Crate", {0, 2, 0});
  o.transform().set_euler_angles({10, 30, 5});
  box(o);
  RigidBody& rb = body(o);
  rb.set_velocity({1, 0, 0});
  // 10 degrees a second for one second turns the yaw from 30 to 40. The pitch of 10 and the roll
  // of 5 must come through 50 write-backs unchanged.
  rb.set_angular_velocity(10);
  steps(50);
  Vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, 1, 1e-3f);
  EXPECT_FLOAT_EQ(p.y, 2);
  Vec3 e = o.transform().euler_angles();
  EXPECT_NEAR(e.x, 10, 1e-2f);
  EXPECT_NEAR(e.y, 40, 1e-2f);
  EXPECT_NEAR(e.z, 5, 1e-2f);
}

TEST_F(Motion, KinematicChildrenOfAMovingBusPushWhatTheyMeet) {
  Object& bus = object("Bus", {0, 0, 0});
  RigidBody& bus_rb = body(bus, true);
  Object& plough = object("Plough", {0, 0, 2}, &bus);
  box(plough, {2, 1, 0.5f});
  // The plough has a body of its own but no velocity set on it; its motion comes from the parent
  // alone. Its front is at z = 2.25 and the crate's back at 2.5, so at 0.1 m a step they meet
  // after about three steps.
  body(plough, true);
  Object& crate = object("Crate", {0, 0, 3});
  box(crate);
  body(crate);
  bus_rb.set_velocity({0, 0, 5});
  steps(30);
  EXPECT_GT(crate.transform().position().z, 3.5f);
}

TEST_F(Motion, MoveToReachesThePoseInOneStep) {
  Object& o = object("Walker", {0, 0, 0});
  box(o);
  RigidBody& rb = body(o, true);
  steps();
  rb.move_to({0.1f, 5, 0.2f}, 30);
  steps();
  Vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, 0.1f, 1e-5f);
  EXPECT_NEAR(p.y, 0, 1e-5f);  // the height stays the object's
  EXPECT_NEAR(p.z, 0.2f, 1e-5f);
  EXPECT_NEAR(yaw_of(o), 30, 1e-3f);
  // The velocity is the one that covers the way in a single step: 0.1 / 0.02 = 5 along x and 0.2 /
  // 0.02 = 10 along z.
  EXPECT_NEAR(rb.velocity().x, 5, 1e-3f);
  EXPECT_NEAR(rb.velocity().z, 10, 1e-3f);
  steps();
  EXPECT_NEAR(o.transform().position().x, 0.1f, 1e-5f);  // nothing keeps it going
}

TEST_F(Motion, NoMovementAtTimeScaleZero) {
  Object& o = object("Crate", {0, 0, 0});
  box(o);
  RigidBody& rb = body(o);
  rb.set_velocity({1, 0, 1});
  world.clock().set_time_scale(0);
  world.step_frames(20);
  // Compared exactly: a single step let through would already have moved the crate 0.02 m along
  // both axes.
  EXPECT_EQ(o.transform().position(), (Vec3{0, 0, 0}));
}

TEST_F(Motion, RegisteredFieldsReachTheComponents) {
  TypeRegistry& reg = type_registry();
  register_physics_types(reg);
  Object& o = object("Crate", {0, 0, 0});
  const TypeInfo* rb_type = reg.find("RigidBody");
  ASSERT_NE(rb_type, nullptr);
  Component& rb = o.add_component(rb_type->create());
  // The fields are set by name before the first step, so the body and its shape are made with
  // these values already in place.
  rb_type->field("isKinematic")->set(rb, Value(true));
  rb_type->field("mass")->set(rb, Value(3.0f));
  const TypeInfo* poly_type = reg.find("PolygonCollider");
  ASSERT_NE(poly_type, nullptr);
  Component& poly = o.add_component(poly_type->create());
  poly_type->field("points")->set(
      poly, Value(ValueList{Value(Vec3{0, 0, 1}), Value(Vec3{1, 0, -1}), Value(Vec3{-1, 0, -1})}));
  poly_type->field("isTrigger")->set(poly, Value(true));
  steps();
  // A cast to a reference throws if the factory made some other type, which fails the test at
  // once.
  auto& body_ref = dynamic_cast<RigidBody&>(rb);
  EXPECT_TRUE(body_ref.is_kinematic());
  EXPECT_EQ(dynamic_cast<PolygonCollider&>(poly).points.size(), 3u);
  EXPECT_EQ(dynamic_cast<Collider&>(poly).attached_body(), &body_ref);
}

// A body of no mass or a collider of negative size loaded silently and left Box2D to make of it what it
// would.
TEST_F(Motion, DataRefusesMassesAndSizesOutOfRange) {
  register_physics_types(type_registry());
  struct Case {
    const char* component;
    const char* error;  // "" when it loads
  };
  // The limits differ: a mass of 0 is refused, while a size of 0 loads. Where a size is refused,
  // the path also names the element, as in /size/1 for the second number.
  const Case cases[] = {
      {R"({ "type": "RigidBody", "fields": { "mass": 0 } })",
       "/fields/mass: expected a number more than 0, found 0"},
      {R"({ "type": "RigidBody", "fields": { "mass": -70 } })",
       "/fields/mass: expected a number more than 0, found -70"},
      {R"({ "type": "RigidBody", "fields": { "mass": 0.001 } })", ""},
      {R"({ "type": "BoxCollider", "fields": { "size": [4.2, -2, 13.2] } })",
       "/fields/size/1: expected a number, 0 or more, found -2"},
      {R"({ "type": "BoxCollider", "fields": { "size": [0, 0, 0] } })", ""},
      {R"({ "type": "CircleCollider", "fields": { "radius": -0.3 } })",
       "/fields/radius: expected a number, 0 or more, found -0.3"},
      {R"({ "type": "CircleCollider", "fields": { "radius": 0.3 } })", ""},
  };
  for (const Case& c : cases) {
    Result<SceneRoots> b = load_scene_text(
        std::string(R"({ "objects": [ { "name": "Crate", "components": [ )") + c.component + " ] } ] }",
        "crate.json");
    // One comparison serves both outcomes: a row that loads yields an empty string on both sides,
    // and a refused one must match in full, from the file name and the path of the component to
    // the value found.
    EXPECT_EQ(b.ok() ? "" : b.error().message(),
              *c.error ? std::string("crate.json: /objects/0/components/0") + c.error : "")
        << c.component;
  }
  // A preset is held to the same range.
  scene_presets() = {{"RigidBody", "mass", Value(0)}};
  // The component gives no mass itself, so the preset's 0 is what gets refused, and the message
  // names the preset instead of a path in the scene.
  EXPECT_EQ(
      load_scene_text(R"({ "objects": [ { "name": "Crate", "components": [ { "type": "RigidBody" } ] } ] })",
                      "crate.json")
          .error()
          .message(),
      "crate.json: preset RigidBody.mass: expected a number more than 0, found 0");
  // The presets are shared state and outlive this test; left in place, this one would make later
  // scenes with a RigidBody fail to load.
  scene_presets().clear();
}

}  // namespace
}  // namespace bl::test
