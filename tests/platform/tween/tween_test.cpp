#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/tween/bezier_move.h"
#include "platform/tween/path.h"
#include "platform/tween/path_container.h"
#include "platform/tween/tween.h"

namespace bl {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kEps = 1e-3f;

#define EXPECT_VEC_NEAR(a, b, eps)      \
  do {                                  \
    Vec3 a_ = (a), b_ = (b);            \
    EXPECT_NEAR(a_.x, b_.x, eps) << #a; \
    EXPECT_NEAR(a_.y, b_.y, eps) << #a; \
    EXPECT_NEAR(a_.z, b_.z, eps) << #a; \
  } while (0)

// A world with a bus at the origin and a record of every callback of the tweens it starts.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { log::set_echo(false); }
  void TearDown() override { log::set_echo(true); }

  PathTweenSettings straight(std::vector<Vec3> points, float value, bool speed_based) {
    PathTweenSettings s;
    s.points = std::move(points);
    s.speed_or_duration = value;
    s.speed_based = speed_based;
    recorded(s);
    return s;
  }
  void recorded(PathTweenSettings& s) {
    s.on_waypoint = [this](int i) { waypoints.push_back(i); };
    s.on_complete = [this] { ++completes; };
    s.on_step_complete = [this] { ++step_completes; };
  }
  Vec3 pos() const { return bus.transform().position(); }

  World world;
  Object& bus = world.create_object("Bus");
  std::vector<int> waypoints;
  int completes = 0;
  int step_completes = 0;
};

// --- timing ---------------------------------------------------------------------------------------------

TEST_F(TweenTest, EndsWhenItsTimeIsUpToTheFrame) {
  struct Case {
    const char* name;
    bool speed_based;
    float value;
    std::vector<Vec3> points;
    int frames;  // frames of 1/60 s to the end
  };
  const std::vector<Case> cases = {
      {"10 m at 5 m/s", true, 5.0f, {{10, 0, 0}}, 120},
      {"two legs of 10 m at 10 m/s", true, 10.0f, {{6, 0, 8}, {6, 0, 18}}, 120},
      {"1.5 s for the whole path", false, 1.5f, {{3, 0, 0}, {3, 40, 0}}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    install_tweens(w);
    install_tweens(w);  // a second install must not run tweens twice per frame
    Object& o = w.create_object("O");
    int done = 0;
    PathTweenSettings s;
    s.points = c.points;
    s.speed_based = c.speed_based;
    s.speed_or_duration = c.value;
    s.on_complete = [&] { ++done; };
    TweenHandle h = path_tween(w, o, s);
    w.step_frames(c.frames - 1);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(h.valid());
    EXPECT_GT(distance(o.transform().position(), c.points.back()), 0.01f);
    w.step();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(h.valid());
    EXPECT_VEC_NEAR(o.transform().position(), c.points.back(), kEps);
    w.step_frames(10);
    EXPECT_EQ(done, 1);
  }
}

TEST_F(TweenTest, MovesAtAnEvenSpeedAlongTheLength) {
  path_tween(world, bus, straight({{10, 0, 0}, {10, 0, 10}}, 4.0f, false));
  world.step_frames(30);  // 0.5 s of 4 s is 2.5 m of 20
  EXPECT_VEC_NEAR(pos(), Vec3(2.5f, 0, 0), kEps);
  world.step_frames(150);  // 3 s: 15 m
  EXPECT_VEC_NEAR(pos(), Vec3(10, 0, 5), kEps);
}

TEST_F(TweenTest, TimeScaleZeroFreezesTweens) {
  TweenHandle h = path_tween(world, bus, straight({{10, 0, 0}}, 1.0f, false));
  world.step_frames(30);
  Vec3 held = pos();
  world.clock().set_time_scale(0);
  world.step_frames(200);
  EXPECT_EQ(pos(), held);
  EXPECT_TRUE(h.is_playing());
  world.clock().set_time_scale(1);
  world.step_frames(30);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, OwnTimeScaleSpeedsOnlyThatTween) {
  Object& other = world.create_object("Other");
  TweenHandle fast = path_tween(world, bus, straight({{10, 0, 0}}, 2.0f, false));
  TweenHandle slow = path_tween(world, other, straight({{10, 0, 0}}, 2.0f, false));
  fast.set_time_scale(2);
  fast.set_time_scale(-1);  // refused
  EXPECT_EQ(fast.time_scale(), 2.0f);
  EXPECT_EQ(slow.time_scale(), 1.0f);
  world.step_frames(59);
  EXPECT_EQ(completes, 0);
  world.step();
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(fast.valid());
  EXPECT_TRUE(slow.valid());
  EXPECT_VEC_NEAR(other.transform().position(), Vec3(5, 0, 0), kEps);
}

// --- the path -------------------------------------------------------------------------------------------

TEST(SampledPath, CatmullRomPassesThroughItsNodesAndCurvesBetween) {
  const std::vector<Vec3> nodes = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 2, 10}};
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    SampledPath path(nodes, PathType::CatmullRom, closed, 10);
    for (std::size_t k = 0; k < nodes.size(); ++k)
      EXPECT_VEC_NEAR(path.at(path.node_distance(k)), nodes[k], kEps);
    // Halfway along the corner segment the curve bulges out past the straight chord.
    Vec3 mid = path.at((path.node_distance(1) + path.node_distance(2)) / 2);
    EXPECT_GT(mid.x, 10.5f);
    // Longer than the straight path, shorter than going round the chord's corner twice.
    SampledPath lines(nodes, PathType::Linear, closed);
    EXPECT_GT(path.length(), lines.length());
    EXPECT_LT(path.length(), lines.length() * 1.3f);
  }
  // Closed, it comes round into its start along the way it left: no corner at the seam.
  SampledPath loop(nodes, PathType::CatmullRom, true, 10);
  Vec3 leaving = (loop.at(0.01f) - loop.at(0)).normalized();
  Vec3 arriving = (loop.at(loop.length()) - loop.at(loop.length() - 0.01f)).normalized();
  EXPECT_VEC_NEAR(leaving, arriving, 1e-2f);
}

TEST_F(TweenTest, CatmullRomTweenPutsTheObjectOnEachPoint) {
  PathTweenSettings s = straight({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, 5.0f, true);
  s.type = PathType::CatmullRom;
  TweenHandle h = path_tween(world, bus, s);
  for (int i = 0; i < 4; ++i) {
    h.goto_waypoint(i, false);
    EXPECT_VEC_NEAR(pos(), s.points[static_cast<std::size_t>(i)], kEps);
  }
  h.goto_waypoint(0);
  world.step_frames(30);
  // Off the straight first leg: the curve heads out below z = 0 before the corner.
  EXPECT_GT(pos().x, 0.5f);
  EXPECT_LT(pos().z, -0.05f);
}

TEST_F(TweenTest, ClosedPathReturnsToItsStart) {
  bus.transform().set_position({0, 0, 0});
  PathTweenSettings s = straight({{10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, 10.0f, true);
  s.close_loop = true;
  path_tween(world, bus, s);
  world.step_frames(210);  // 3.5 s of 40 m at 10 m/s: halfway down the closing leg
  EXPECT_VEC_NEAR(pos(), Vec3(0, 0, 5), kEps);
  EXPECT_EQ(completes, 0);
  world.step_frames(30);
  EXPECT_EQ(completes, 1);
  EXPECT_VEC_NEAR(pos(), Vec3(0, 0, 0), kEps);
  // The closing node is no waypoint of the list.
  EXPECT_THAT(waypoints, ElementsAre(0, 1, 2));
}

// --- loops and waypoints --------------------------------------------------------------------------------

TEST_F(TweenTest, YoyoPlaysBackAndForthForEver) {
  PathTweenSettings s = straight({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 1.0f, false);
  s.loops = LoopKind::Yoyo;
  TweenHandle h = path_tween(world, bus, s);
  world.step_frames(60);
  EXPECT_VEC_NEAR(pos(), Vec3(10, 0, 0), kEps);
  EXPECT_EQ(step_completes, 1);
  world.step_frames(15);  // a quarter of the way back
  EXPECT_VEC_NEAR(pos(), Vec3(7.5f, 0, 0), kEps);
  world.step_frames(45);
  EXPECT_VEC_NEAR(pos(), Vec3(0, 0, 0), kEps);
  EXPECT_EQ(step_completes, 2);
  world.step_frames(60 * 3 + 15);
  EXPECT_EQ(step_completes, 5);
  EXPECT_VEC_NEAR(pos(), Vec3(7.5f, 0, 0), kEps);
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(h.valid());
  // Waypoints come as they are met, going either way; a turn does not count its waypoint twice.
  EXPECT_THAT(waypoints, ElementsAre(0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2));
}

TEST_F(TweenTest, WaypointsComeInOrderEvenSeveralInOneFrame) {
  struct Case {
    const char* name;
    Vec3 start;
    std::vector<int> after_first_frame;
  };
  const std::vector<Case> cases = {
      // Standing on points[0]: it counts as passed at the first step.
      {"starting on the first point", {0, 0, 0}, {0}},
      // Elsewhere: the path runs from the start to points[0] first.
      {"starting before the first point", {-5, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waypoints.clear();
    completes = 0;
    bus.transform().set_position(c.start);
    path_tween(world, bus, straight({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {8, 0, 0}}, 60.0f, true));
    world.step(kFrameFlicks / 100);
    EXPECT_EQ(waypoints, c.after_first_frame);
    world.step(kFrameFlicks * 5);  // 5 m at a stride: three waypoints pass in this frame
    world.step_frames(30);
    EXPECT_THAT(waypoints, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_EQ(completes, 1);
  }
}

TEST_F(TweenTest, SeveralWaypointsInOneFrameComeInPathOrderEitherWay) {
  // Half the path a frame; points[1] and points[2] are one spot, so both are met at once, each way.
  PathTweenSettings s = straight({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {6, 0, 0}}, 0.5f, false);
  s.loops = LoopKind::Yoyo;
  path_tween(world, bus, s);
  const std::vector<std::vector<int>> after_each_frame = {
      {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 3, 2, 1, 0}};
  for (std::size_t f = 0; f < after_each_frame.size(); ++f) {
    SCOPED_TRACE(f);
    world.step(kFrameFlicks * 15);
    EXPECT_EQ(waypoints, after_each_frame[f]);
  }
  EXPECT_EQ(step_completes, 2);
}

TEST_F(TweenTest, GotoWaypointJumpsAtOnceAndPlaysOnFromThere) {
  PathTweenSettings s = straight({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, 10.0f, true);
  s.ease = Ease::InOutQuad;  // the jump must find the time at which the ease is at the waypoint
  TweenHandle h = path_tween(world, bus, s);
  h.goto_waypoint(2);  // before any frame
  EXPECT_VEC_NEAR(pos(), Vec3(20, 0, 0), kEps);
  EXPECT_THAT(waypoints, IsEmpty());  // callbacks only come from the engine's step
  world.step();
  EXPECT_GT(pos().x, 20.0f);
  EXPECT_LT(pos().x, 20.5f);
  world.step_frames(120);
  EXPECT_THAT(waypoints, ElementsAre(2, 3));
  EXPECT_EQ(completes, 1);

  // Paused there instead; an index past the end goes to the last point.
  waypoints.clear();
  bus.transform().set_position({0, 0, 0});
  TweenHandle held = path_tween(world, bus, s);
  held.goto_waypoint(1, false);
  world.step_frames(30);
  EXPECT_VEC_NEAR(pos(), Vec3(10, 0, 0), kEps);
  EXPECT_FALSE(held.is_playing());
  EXPECT_THAT(waypoints, ElementsAre(1));
  held.goto_waypoint(9, false);
  EXPECT_VEC_NEAR(pos(), Vec3(30, 0, 0), kEps);
}

TEST_F(TweenTest, PauseHoldsItAndPlayGoesOn) {
  TweenHandle h = path_tween(world, bus, straight({{10, 0, 0}}, 1.0f, false));
  world.step_frames(30);
  h.pause();
  EXPECT_FALSE(h.is_playing());
  EXPECT_TRUE(h.valid());
  Vec3 held = pos();
  world.step_frames(100);
  EXPECT_EQ(pos(), held);
  h.play();
  EXPECT_TRUE(h.is_playing());
  world.step_frames(29);
  EXPECT_EQ(completes, 0);
  world.step();
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ForceInitTakesTheStartAtOnce) {
  bus.transform().set_position({0, 0, 0});
  TweenHandle h = path_tween(world, bus, straight({{10, 0, 0}}, 1.0f, false));
  h.force_init();
  bus.transform().set_position({100, 0, 0});  // too late: the path already starts at the origin
  world.step_frames(30);
  EXPECT_VEC_NEAR(pos(), Vec3(5, 0, 0), kEps);
}

// --- lifetime and callbacks ------------------------------------------------------------------------------

TEST_F(TweenTest, CallbackMayKillOrPauseItsOwnTween) {
  TweenHandle h;
  PathTweenSettings s = straight({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 60.0f, true);
  s.on_waypoint = [&](int i) {
    waypoints.push_back(i);
    if (i == 1) h.kill();
  };
  h = path_tween(world, bus, s);
  world.step(kFrameFlicks * 3);  // 3 m in one frame: passes 1, 2 and 3
  EXPECT_THAT(waypoints, ElementsAre(0, 1));
  EXPECT_FALSE(h.valid());
  Vec3 left = pos();
  world.step_frames(60);
  EXPECT_EQ(pos(), left);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tween_count(world), 0);

  // A pause in a callback still hears of the points already gone past in that frame.
  waypoints.clear();
  bus.transform().set_position({0, 0, 0});
  s.on_waypoint = [&](int i) {
    waypoints.push_back(i);
    if (i == 1) h.pause();
  };
  h = path_tween(world, bus, s);
  world.step(kFrameFlicks * 3);  // right to the end
  EXPECT_THAT(waypoints, ElementsAre(0, 1, 2, 3));
  world.step_frames(5);
  EXPECT_TRUE(h.valid());
  EXPECT_EQ(completes, 0);  // held until played again
  h.play();
  world.step();
  EXPECT_EQ(completes, 1);
  EXPECT_THAT(waypoints, ElementsAre(0, 1, 2, 3));
}

TEST_F(TweenTest, CallbacksMayStartAndKillOtherTweens) {
  // A chain: each completion starts the next leg, and kills a bystander on the way.
  Object& bystander = world.create_object("Bystander");
  TweenHandle other = path_tween(world, bystander, straight({{100, 0, 0}}, 100.0f, false));
  std::vector<Vec3> legs = {{5, 0, 0}, {5, 0, 5}, {0, 0, 5}};
  std::size_t leg = 0;
  std::function<void()> next = [&] {
    if (leg > 0) other.kill();
    if (leg == legs.size()) return;
    PathTweenSettings s;
    s.points = {legs[leg++]};
    s.speed_or_duration = 0.5f;
    s.on_complete = next;
    // Many at once, so the engine's list must grow under the running pass.
    for (int i = 0; i < 64; ++i) path_tween(world, world.create_object("Extra"), s).kill();
    path_tween(world, bus, s);
  };
  next();
  world.step_frames(200);
  EXPECT_VEC_NEAR(pos(), Vec3(0, 0, 5), kEps);
  EXPECT_EQ(leg, legs.size());
  EXPECT_FALSE(other.valid());
  EXPECT_EQ(tween_count(world), 0);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
  TweenHandle h = path_tween(world, bus, straight({{0, 0, 0}, {10, 0, 0}}, 1.0f, false));
  world.step_frames(10);
  waypoints.clear();
  world.destroy(bus);
  EXPECT_FALSE(h.valid());
  world.step_frames(120);
  EXPECT_THAT(waypoints, IsEmpty());
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(h.valid());
  h.goto_waypoint(1);
  h.play();  // on a gone tween: nothing
}

TEST(TweenWorld, AWorldTakesItsTweensWithIt) {
  TweenHandle h;
  {
    World w;
    Object& o = w.create_object("O");
    h = path_tween(w, o, PathTweenSettings{.points = {{1, 0, 0}}});
    EXPECT_TRUE(h.valid());
  }
  EXPECT_FALSE(h.valid());
  // A new world (perhaps at the same address) gets an engine of its own.
  World w2;
  Object& o2 = w2.create_object("O");
  path_tween(w2, o2, PathTweenSettings{.points = {{1, 0, 0}}, .speed_or_duration = 0.5f});
  w2.step_frames(30);
  EXPECT_VEC_NEAR(o2.transform().position(), Vec3(1, 0, 0), kEps);
}

// --- locks and orientation ------------------------------------------------------------------------------

TEST_F(TweenTest, LockedPositionAxesAreLeftToOthers) {
  bus.transform().set_position({0, 3, 0});
  PathTweenSettings s = straight({{10, 10, 10}}, 1.0f, false);
  s.lock_position = axis::Y;
  path_tween(world, bus, s);
  world.step_frames(30);
  EXPECT_VEC_NEAR(pos(), Vec3(5, 3, 5), kEps);
  bus.transform().set_position({5, 7, 5});  // something else lifts it
  world.step_frames(30);
  EXPECT_VEC_NEAR(pos(), Vec3(10, 7, 10), kEps);
}

TEST_F(TweenTest, LockedRotationAxesKeepTheirAngle) {
  bus.transform().set_euler_angles({0, 0, 20});
  PathTweenSettings s = straight({{10, 10, 0}}, 1.0f, false);
  s.mode = PathMode::Full3D;
  s.lock_rotation = axis::X | axis::Z;
  path_tween(world, bus, s);
  world.step_frames(30);
  Vec3 e = bus.transform().euler_angles();
  EXPECT_NEAR(std::remainder(e.x, 360.0f), 0, 0.01f);  // the climb's pitch is held back
  EXPECT_NEAR(e.y, 90, 0.01f);                         // the yaw turns to +x
  EXPECT_NEAR(e.z, 20, 0.01f);
}

TEST_F(TweenTest, OrientationFacesTheWayOfTravel) {
  struct Case {
    const char* name;
    PathMode mode;
    Vec3 axis;  // the object's axis that should point along the path
    Vec3 expected;
  };
  const Vec3 climb = Vec3(3, 4, 0).normalized();
  const std::vector<Case> cases = {
      {"full 3D faces along the climb", PathMode::Full3D, {0, 0, 1}, climb},
      {"top-down only yaws", PathMode::TopDown2D, {0, 0, 1}, {1, 0, 0}},
      {"side-scroller turns +x about z", PathMode::Sidescroller2D, {1, 0, 0}, climb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Object& o = w.create_object("O");
    PathTweenSettings s;
    s.points = {{30, 40, 0}};
    s.mode = c.mode;
    path_tween(w, o, s);
    w.step_frames(20);
    EXPECT_VEC_NEAR(o.transform().rotation().rotate(c.axis), c.expected, 1e-3f);
  }
}

TEST_F(TweenTest, TopDownYawFollowsTurnsAndTurnsRoundOnTheWayBack) {
  PathTweenSettings s = straight({{10, 0, 0}, {10, 0, 10}}, 2.0f, false);
  s.mode = PathMode::TopDown2D;
  s.loops = LoopKind::Yoyo;
  path_tween(world, bus, s);
  world.step_frames(30);
  EXPECT_VEC_NEAR(bus.transform().forward(), Vec3(1, 0, 0), kEps);
  world.step_frames(60);
  EXPECT_VEC_NEAR(bus.transform().forward(), Vec3(0, 0, 1), kEps);
  world.step_frames(60);  // coming back along the second leg
  EXPECT_VEC_NEAR(bus.transform().forward(), Vec3(0, 0, -1), kEps);
}

TEST_F(TweenTest, LookAheadFacesAPointFurtherOn) {
  PathTweenSettings s = straight({{10, 0, 0}, {10, 0, 10}}, 4.0f, false);
  s.mode = PathMode::TopDown2D;
  s.look_ahead = 0.5f;
  path_tween(world, bus, s);
  world.step_frames(60);  // at (5, 0, 0), looking 10 m on: (10, 0, 5)
  EXPECT_VEC_NEAR(bus.transform().forward(), Vec3(1, 0, 1).normalized(), kEps);
  world.step_frames(179);  // near the end it looks at the last point, along the last leg
  EXPECT_VEC_NEAR(bus.transform().forward(), Vec3(0, 0, 1), kEps);
}

TEST_F(TweenTest, LocalTweenRidesAlongWithAMovingParent) {
  Object& parent = world.create_object("Ferry");
  parent.transform().set_euler_angles({0, 90, 0});
  Object& rider = parent.create_child("Rider");
  PathTweenSettings s;
  s.points = {{0, 0, 10}};
  s.local = true;
  s.mode = PathMode::TopDown2D;
  s.speed_or_duration = 1.0f;
  path_tween(world, rider, s);
  for (int f = 0; f < 30; ++f) {
    parent.transform().set_position({0, 0, static_cast<float>(f + 1)});
    world.step();
  }
  EXPECT_VEC_NEAR(rider.transform().local_position(), Vec3(0, 0, 5), kEps);
  // The parent's yaw turns the local +z leg into world +x.
  EXPECT_VEC_NEAR(rider.transform().position(), Vec3(5, 0, 30), kEps);
  EXPECT_VEC_NEAR(rider.transform().local_rotation().rotate({0, 0, 1}), Vec3(0, 0, 1), kEps);
}

// --- eases ----------------------------------------------------------------------------------------------

TEST(Eases, NamedEasesAtStartMiddleAndEnd) {
  struct Case {
    Ease ease;
    float at_half;
  };
  const std::vector<Case> cases = {
      {Ease::Linear, 0.5f},
      {Ease::InQuad, 0.25f},
      {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},
      {Ease::InCubic, 0.125f},
      {Ease::OutCubic, 0.875f},
      {Ease::InQuart, 0.0625f},
      {Ease::InQuint, 0.03125f},
      {Ease::OutQuint, 0.96875f},
      {Ease::InSine, 1 - std::sqrt(0.5f)},
      {Ease::OutSine, std::sqrt(0.5f)},
      {Ease::InOutSine, 0.5f},
      {Ease::InExpo, 1.0f / 32},
      {Ease::OutExpo, 1 - 1.0f / 32},
      {Ease::InOutExpo, 0.5f},
      {Ease::InCirc, 1 - std::sqrt(0.75f)},
      {Ease::OutCirc, std::sqrt(0.75f)},
      {Ease::InBack, -0.0876975f},
      {Ease::OutBack, 1.0876975f},
      {Ease::InOutBack, 0.5f},
      {Ease::OutBounce, 0.765625f},
      {Ease::InBounce, 0.234375f},
      {Ease::InOutBounce, 0.5f},
      {Ease::InElastic, -0.015625f},
      {Ease::OutElastic, 1.015625f},
      {Ease::InOutElastic, 0.5f},
  };
  const auto names = enum_names(Ease{});
  for (const Case& c : cases) {
    SCOPED_TRACE(names[static_cast<std::size_t>(c.ease)]);
    EXPECT_NEAR(evaluate_ease(c.ease, 0), 0, 1e-6f);
    EXPECT_NEAR(evaluate_ease(c.ease, 0.5f), c.at_half, 1e-4f);
    EXPECT_NEAR(evaluate_ease(c.ease, 1), 1, 1e-6f);
  }
}

TEST(Eases, CustomCurveInterpolatesItsKeys) {
  AnimationCurve linear({{1, 1}, {0, 0}, {0.5f, 0.8f}});  // given out of order
  EXPECT_NEAR(linear.evaluate(0.25f), 0.4f, 1e-6f);
  EXPECT_NEAR(linear.evaluate(0.75f), 0.9f, 1e-6f);
  EXPECT_EQ(linear.evaluate(-1), 0.0f);
  EXPECT_EQ(linear.evaluate(2), 1.0f);

  AnimationCurve smooth({{0, 0}, {0.5f, 0.8f}, {1, 1}}, AnimationCurve::Interpolation::Smooth);
  for (const CurveKey& k : smooth.keys()) EXPECT_NEAR(smooth.evaluate(k.time), k.value, 1e-6f);
  // The slope at the middle key is the neighbours' (1 per unit): just either side it reads 0.8 +- 0.01.
  EXPECT_NEAR(smooth.evaluate(0.51f), 0.81f, 1e-3f);
  EXPECT_NEAR(smooth.evaluate(0.49f), 0.79f, 1e-3f);

  EXPECT_EQ(evaluate_ease(Ease::Custom, 0.3f, nullptr), 0.3f);
  EXPECT_EQ(evaluate_ease(Ease::Custom, 0.3f, &linear), linear.evaluate(0.3f));
}

TEST_F(TweenTest, EaseShapesTheWayAlongThePath) {
  struct Case {
    const char* name;
    Ease ease;
    AnimationCurve curve;
    float x_at_half;
  };
  const std::vector<Case> cases = {
      {"in quad", Ease::InQuad, {}, 2.5f},
      {"out cubic", Ease::OutCubic, {}, 8.75f},
      {"custom curve", Ease::Custom, AnimationCurve({{0, 0}, {0.5f, 0.8f}, {1, 1}}), 8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bus.transform().set_position({0, 0, 0});
    PathTweenSettings s = straight({{10, 0, 0}}, 1.0f, false);
    s.ease = c.ease;
    s.custom_curve = c.curve;
    path_tween(world, bus, s);
    world.step_frames(30);
    EXPECT_NEAR(pos().x, c.x_at_half, kEps);
    world.step_frames(30);
    EXPECT_NEAR(pos().x, 10, kEps);
  }
}

// --- Bezier mover ---------------------------------------------------------------------------------------

TEST(BezierMove, MovesAlongItsControlPointsAtItsSpeed) {
  TypeRegistry registry;
  register_tween_types(registry);
  World w;
  Object& path = w.create_object("Path");
  PathContainer& container = path.add_component<PathContainer>();
  // Evenly spaced on a line: the curve is the straight 10 m from (0,0,0) to (10,0,0), then on to z.
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(10.0f / 3, 0, 0), Vec3(20.0f / 3, 0, 0), Vec3(10, 0, 0),
                 Vec3(10, 0, 10.0f / 3), Vec3(10, 0, 20.0f / 3), Vec3(10, 0, 10), Vec3(99, 0, 99)})
    path.create_child("P").transform().set_position(p);
  Object& bus = w.create_object("Bus");
  BezierMove& mover = bus.add_component<BezierMove>();
  mover.pathContainer = container.handle_as<PathContainer>();
  mover.speed = 5;
  w.step();
  EXPECT_FALSE(mover.is_moving());

  ASSERT_TRUE(registry.call(bus, "BezierMove", "StartMove", {}));
  EXPECT_TRUE(mover.is_moving());
  w.step_frames(60);
  EXPECT_VEC_NEAR(bus.transform().position(), Vec3(5, 0, 0), 1e-2f);
  w.step_frames(120);  // 15 m
  EXPECT_VEC_NEAR(bus.transform().position(), Vec3(10, 0, 5), 1e-2f);
  w.step_frames(60);  // the eighth point is no part of a segment
  EXPECT_VEC_NEAR(bus.transform().position(), Vec3(10, 0, 10), 1e-2f);
  EXPECT_FALSE(mover.is_moving());

  mover.loop = true;
  mover.StartMove();
  w.step_frames(300);  // 25 m of a 20 m loop
  EXPECT_VEC_NEAR(bus.transform().position(), Vec3(5, 0, 0), 1e-2f);
  ASSERT_TRUE(registry.call(bus, "BezierMove", "Stop", {}));
  EXPECT_FALSE(mover.is_moving());
  w.step_frames(30);
  EXPECT_VEC_NEAR(bus.transform().position(), Vec3(5, 0, 0), 1e-2f);
}

// A handle reads its tween without holding it: once the engine has let the tween go (it ended, or its
// world did) the handle must read as gone, and every call on it must do nothing.
TEST(TweenHandles, AHandleOutlivingItsTweenOrItsWorldReadsAsGone) {
  TweenHandle ended, orphaned;
  {
    World w;
    Object& o = w.create_object("O");
    PathTweenSettings quick;
    quick.points = {{1, 0, 0}};
    quick.speed_or_duration = 0.05f;
    ended = path_tween(w, o, quick);
    PathTweenSettings slow = quick;
    slow.speed_or_duration = 100;
    orphaned = path_tween(w, o, slow);
    w.step_frames(10);
    EXPECT_FALSE(ended.valid());
    EXPECT_TRUE(orphaned.valid());
    EXPECT_TRUE(orphaned.is_playing());
  }
  for (TweenHandle* h : {&ended, &orphaned}) {
    EXPECT_FALSE(h->valid());
    EXPECT_FALSE(h->is_playing());
    EXPECT_EQ(h->time_scale(), 1.0f);
    h->pause();
    h->play();
    h->set_time_scale(2);
    h->force_init();
    h->goto_waypoint(0);
    h->kill();
    EXPECT_FALSE(h->valid());
  }
}

}  // namespace
}  // namespace bl
