#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/flicks.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_measure.h"
#include "platform/visual/shape.h"
#include "render/camera.h"
#include "render/dashboard.h"
#include "render/scene_visuals.h"

namespace bl::render {
namespace {

constexpr std::array kAspects = {4.0f / 3, 16.0f / 9, 21.0f / 9};

// Where a world point lands on the picture: x, y from -1 to 1 (y up), and whether it is in front.
struct OnScreen {
  float x = 0, y = 0;
  bool in_front = false;
};
OnScreen project(const View& v, float aspect, Vec3 p) {
  const Mat4 m = view_projection(v, aspect, 500);
  float c[4];
  for (int r = 0; r < 4; ++r) c[r] = m.at(r, 0) * p.x + m.at(r, 1) * p.y + m.at(r, 2) * p.z + m.at(r, 3);
  if (c[3] <= 0) return {};
  return {c[0] / c[3], c[1] / c[3], true};
}

// The chase camera keeps the whole stop zone in view, from the approach until the bus stands in it,
// at every aspect, between the HUD's top bar and the controls at the bottom. The zone is a bus stop's
// size beside the lane, along the bus's way.
TEST(Camera, NearAStopTheChaseViewKeepsTheWholeZoneInViewToTheEnd) {
  const Vec3 zone{2.5f, 0, 60};
  const float half_len = 8, half_w = 2.2f;
  const std::array<Vec3, 4> corners = {zone + Vec3{-half_w, 0, -half_len}, zone + Vec3{half_w, 0, -half_len},
                                       zone + Vec3{-half_w, 0, half_len}, zone + Vec3{half_w, 0, half_len}};
  for (float aspect : kAspects)
    for (float to_go = 30; to_go >= 0; to_go -= 2) {
      SCOPED_TRACE("aspect " + std::to_string(aspect) + ", " + std::to_string(to_go) + " m to go");
      // The bus swings over to the zone as it comes in.
      const Vec3 pos{zone.x * (1 - to_go / 30), 0, zone.z - to_go};
      const View v = chase_view(pos, {0, 0, 1}, zone);
      for (Vec3 c : corners) {
        const OnScreen s = project(v, aspect, c);
        ASSERT_TRUE(s.in_front);
        EXPECT_LT(std::fabs(s.x), 0.95f);
        EXPECT_LT(s.y, 0.8f);
        EXPECT_GT(s.y, -0.8f);
      }
    }
  // Far from any stop it is the usual view behind the bus.
  const View far = chase_view({0, 0, 0}, {0, 0, 1}, Vec3{0, 0, 200});
  const View none = chase_view({0, 0, 0}, {0, 0, 1}, std::nullopt);
  EXPECT_EQ(far.eye, none.eye);
  EXPECT_EQ(far.target, none.target);
}

// From above, 30 m of road ahead of the bus and its own tail are on the picture, clear of the top bar,
// whichever way the bus faces.
TEST(Camera, TheTopDownViewShowsThirtyMetresAheadAndTheWholeBus) {
  for (float aspect : kAspects)
    for (float heading : {0.0f, 90.0f, 215.0f}) {
      SCOPED_TRACE("aspect " + std::to_string(aspect) + ", heading " + std::to_string(heading));
      const Vec3 fwd{std::sin(heading * kDegToRad), 0, std::cos(heading * kDegToRad)};
      const Vec3 right{fwd.z, 0, -fwd.x};
      const Vec3 pos{40, 0, -25};
      const View v = top_down_view(pos, fwd);
      for (Vec3 p : {pos + fwd * 30 + right * 2, pos + fwd * 30 - right * 2, pos - fwd * 6.5f + right * 1.3f,
                     pos - fwd * 6.5f - right * 1.3f}) {
        const OnScreen s = project(v, aspect, p);
        ASSERT_TRUE(s.in_front);
        EXPECT_LT(std::fabs(s.x), 1);
        EXPECT_LT(std::fabs(s.y), 0.85f);
      }
    }
}

// With the next stop near, the top-down view keeps the whole zone and the bus under the clock's bar
// (the top tenth of the picture) and in the middle column clear of the map and the side buttons (within
// 0.6 of the half height either side), at every aspect, wherever the zone lies about the bus; with
// nothing to frame beyond the bus (a stop far off is eased down to that) it is the usual view.
TEST(Camera, TheTopDownViewKeepsTheNextStopAndTheBusClearOfTheHud) {
  struct Case {
    const char* what;
    float ahead, right, length;  // the zone's middle from the bus, its length
  };
  const Case cases[] = {{"23 m ahead", 23, 2.5f, 14},
                        {"just ahead", 12, 2.5f, 14},
                        {"the bus in it", 0, 0.5f, 14},
                        {"far ahead and aside", 32, 7, 16},
                        {"behind", -14, 2.5f, 12}};
  for (float aspect : kAspects)
    for (float heading : {0.0f, 120.0f})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", aspect " + std::to_string(aspect) + ", heading " +
                     std::to_string(heading));
        const Vec3 fwd{std::sin(heading * kDegToRad), 0, std::cos(heading * kDegToRad)};
        const Vec3 right{fwd.z, 0, -fwd.x};
        const Vec3 pos{-30, 0, 55};
        const Vec3 zone = pos + fwd * c.ahead + right * c.right;
        std::vector<Vec3> corners;
        for (float sx : {-1.0f, 1.0f})
          for (float sz : {-1.0f, 1.0f})
            corners.push_back(zone + right * (sx * 2.1f) + fwd * (sz * c.length / 2));
        const View v = top_down_view(pos, fwd, corners);
        std::vector<Vec3> keep = corners;
        for (float sx : {-1.3f, 1.3f})
          for (float sz : {-6.5f, 6.5f}) keep.push_back(pos + right * sx + fwd * sz);
        for (Vec3 p : keep) {
          const OnScreen s = project(v, aspect, p);
          ASSERT_TRUE(s.in_front);
          EXPECT_LT(s.y, 0.8f) << "under the clock";
          EXPECT_GT(s.y, -0.95f);
          EXPECT_LT(std::fabs(s.x) * aspect, 0.6f) << "beside the middle column";
        }
        // Still 30 m of road ahead.
        EXPECT_LT(project(v, aspect, pos + fwd * 30).y, 1);
      }
  const View none = top_down_view({0, 0, 0}, {0, 0, 1});
  const View near_none = top_down_view({0, 0, 0}, {0, 0, 1}, std::vector<Vec3>{{0, 0, 0}});
  EXPECT_EQ(near_none.eye, none.eye);
}

// A building between the bus and the chase eye: the eye comes in short of it, or, with the building
// right behind the bus, rises over it. Either way nothing stands between the eye and the bus. A building
// beside the way moves nothing.
TEST(Camera, TheEyeNeverStandsInOrBehindABuilding) {
  const Vec3 anchor{0, 3, 0};
  const Vec3 wanted{0, 5.5f, -13};
  struct Case {
    const char* what;
    CameraObstacle building;
    bool moves;
  };
  const Case cases[] = {
      {"a wall 9 m back", {{0, 0, -9}, 10, 1, 0, 12}, true},
      {"a turned block 3 m back", {{0, 0, -5}, 6, 2, 30, 20}, true},
      {"a block round the eye", {{0, 0, -13}, 4, 4, 0, 8}, true},
      {"a block beside the way", {{15, 0, -8}, 4, 4, 0, 30}, false},
      {"a low wall under the view", {{0, 0, -9}, 10, 0.5f, 0, 0.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CameraObstacle> in_the_way{c.building};
    const Vec3 eye = clear_eye(anchor, wanted, in_the_way);
    EXPECT_EQ(first_obstacle_along(anchor, eye, in_the_way), 1.0f);
    if (c.moves) {
      EXPECT_NE(eye, wanted);
      EXPECT_GT(distance(eye, anchor), 4.0f);  // still far enough back to see the bus
    } else {
      EXPECT_EQ(eye, wanted);
    }
  }
}

// The rig gathers the world's static solid boxes (not triggers, not bodies) and keeps its chase eye out
// of them; a hit on the followed bus shakes the view a little, and the shake dies away.
class CameraRigTest : public ::testing::Test {
 protected:
  CameraRigTest() {
    install_physics(world);
    bus = &make_default_bus(world);
    bus->set_tag("Player");
    world.step(kFixedStepFlicks);
  }
  Object& box(const char* name, Vec3 at, Vec3 size, bool trigger = false) {
    auto o = std::make_unique<Object>(name);
    o->transform().set_position(at);
    auto& c = o->add_component<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return world.adopt(std::move(o));
  }
  World world;
  Object* bus = nullptr;
  CameraRig rig;
};

TEST_F(CameraRigTest, OnlyStaticSolidBoxesKeepTheEyeOut) {
  box("Building", {0, 0, -10}, {12, 15, 2});
  box("Zone", {0, 0, -5}, {12, 3, 2}, /*trigger=*/true);
  const std::vector<CameraObstacle> found = camera_obstacles(world);
  ASSERT_EQ(found.size(), 1u);  // not the trigger, not the bus's own body
  EXPECT_NEAR(found[0].half_x, 6, 1e-4);
  EXPECT_NEAR(found[0].top, 15, 1e-4);
  const View v = rig.update(world, std::nullopt, {0, 0, 1}, 1.0f / 60);
  EXPECT_GT(v.eye.z, -9.0f + 0.1f);
  EXPECT_EQ(first_obstacle_along(Vec3{0, 3, 0}, v.eye, found), 1.0f);
}

TEST_F(CameraRigTest, AHitShakesTheViewBrieflyAndAStillBusDoesNot) {
  // From above the eye follows the bus without easing, so what moves it beyond the bus is the shake.
  rig.set_mode(CameraMode::TopDown);
  auto unshaken = [&] {
    const Transform& t = bus->transform();
    return top_down_view(t.position(), t.forward()).eye;
  };
  auto off_by = [&] {
    return distance(rig.update(world, std::nullopt, {0, 0, 1}, 1.0f / 60).eye, unshaken());
  };
  EXPECT_LT(off_by(), 1e-4f);
  EXPECT_LT(off_by(), 1e-4f);
  box("Wall", {0, 0, 5.2f + 0.5f}, {20, 3, 1});
  bus->get_component<RigidBody>()->set_velocity({0, 0, 15 / 3.6f});
  auto* car = bus->get_component<VehicleController>();
  for (int i = 0; i < 20 && car->last_hit().count == 0; ++i) world.step(kFixedStepFlicks);
  ASSERT_EQ(car->last_hit().count, 1u);
  float most = 0;
  for (int i = 0; i < 20; ++i) most = std::max(most, off_by());
  EXPECT_GT(most, 0.03f);
  EXPECT_LE(most, kMaxShake);
  for (int i = 0; i < 30; ++i) off_by();
  EXPECT_LT(off_by(), 1e-4f);
}

// The dial's needle: from -120 degrees at a standstill to +120 at the top of the dial, and no further;
// backing up reads as the speed it backs at.
TEST(Dashboard, TheNeedleSweepsTheDialWithTheSpeed) {
  struct Case {
    float kmh, degrees;
  };
  for (const Case& c : {Case{0, -120}, Case{kDialTopKmh / 2, 0}, Case{kDialTopKmh, 120}, Case{200, 120},
                        Case{-kDialTopKmh / 4, -60}})
    EXPECT_FLOAT_EQ(speedometer_degrees(c.kmh), c.degrees) << c.kmh << " km/h";
}

// From the driver's seat the dashboard lies beyond the wheel (so the wheel and his hands are drawn over
// it) and under the middle of the picture (so the road ahead stays in view), at every aspect; its needle
// turns as the bus speeds up.
TEST_F(CameraRigTest, TheCockpitsDashboardIsBeyondTheWheelAndUnderTheRoadAhead) {
  Object& driver = bus->create_child("Driver");
  driver.add_component<Shape>().role = ShapeRole::Driver;  // as the bus files say who drives
  driver.transform().set_local_position({-0.6f, 1.0f, 3.5f});
  driver.create_child("SteeringWheel").transform().set_local_position({0, 0.4f, 0.5f});
  rig.set_mode(CameraMode::Cockpit);
  const View v = rig.update(world, std::nullopt, {0, 0, 1}, 1.0f / 60);
  ASSERT_TRUE(v.cockpit);
  SceneVisuals standing;
  add_dashboard(standing, world);
  ASSERT_GE(standing.items.size(), 3u);
  const Vec3 wheel_at = world.find("Bus/Driver/SteeringWheel")->transform().position();
  const float wheel_reach = distance(v.eye, wheel_at) + 0.3f;  // the rim's near side and then some
  for (const VisualItem& item : standing.items) {
    EXPECT_FALSE(item.player_body);  // the cockpit view leaves those out
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
      Vec3 p;
      p.x = item.model.at(0, 0) * corner.x + item.model.at(0, 1) * corner.y + item.model.at(0, 2) * corner.z +
            item.model.at(0, 3);
      p.y = item.model.at(1, 0) * corner.x + item.model.at(1, 1) * corner.y + item.model.at(1, 2) * corner.z +
            item.model.at(1, 3);
      p.z = item.model.at(2, 0) * corner.x + item.model.at(2, 1) * corner.y + item.model.at(2, 2) * corner.z +
            item.model.at(2, 3);
      EXPECT_GT(p.z - v.eye.z, wheel_at.z - v.eye.z) << "in front of the wheel";
      EXPECT_GT(distance(p, v.eye), wheel_reach - 0.3f);
      for (float aspect : kAspects) {
        const OnScreen s = project(v, aspect, p);
        if (s.in_front) {
          EXPECT_LT(s.y, -0.1f) << "over the road ahead at " << aspect;
        }
      }
    }
  }
  // The shelf's near face reaches past both sides and the bottom of the picture, whatever its shape: the
  // road shows only over it. Its corners, left and right, top and bottom, as the driver sees them.
  const VisualItem& shelf = standing.items.front();
  for (float aspect : kAspects) {
    SCOPED_TRACE("the shelf at " + std::to_string(aspect));
    for (float sx : {-0.5f, 0.5f})
      for (float sy : {-0.5f, 0.5f}) {
        const OnScreen s = project(v, aspect, shelf.model.transform_point({sx, sy, -0.5f}));
        ASSERT_TRUE(s.in_front);
        EXPECT_GT(std::fabs(s.x), 1) << "the shelf ends on the picture";
        if (sy < 0) {
          EXPECT_LT(s.y, -1) << "the shelf's foot shows";
        }
      }
  }
  // At speed the needle has turned.
  bus->get_component<RigidBody>()->set_velocity({0, 0, 40 / 3.6f});
  SceneVisuals moving;
  add_dashboard(moving, world);
  ASSERT_EQ(moving.items.size(), standing.items.size());
  EXPECT_FALSE(moving.items.back().model.at(0, 0) == standing.items.back().model.at(0, 0));
}

}  // namespace
}  // namespace bl::render
