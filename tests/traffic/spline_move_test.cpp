#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "traffic/spline_move.h"

using namespace busline;

namespace {

using ::testing::ElementsAre;

// A walker on a straight path of four points, 10 m apart, along +x.
class WalkerTest : public ::testing::Test {
 protected:
  WalkerTest() {
    bl::log::set_echo(false);
    busline::register_all_types();
    busline::install_systems(world);
    bl::Object& path = world.create_object("Path");
    auto& container = path.add_component<bl::PathContainer>();
    for (int i = 0; i < 4; ++i)
      path.create_child("W" + std::to_string(i)).transform().set_position({10.0f * i, 0, 0});
    bl::Object& o = world.create_object("Walker");
    walker = &o.add_component<splineMove>();
    walker->pathContainer = container.handle_as<bl::PathContainer>();
    walker->pathType = bl::PathType::Linear;
    walker->pathMode = bl::PathMode::Ignore;
    world.step();
  }
  float x() const { return walker->object().transform().position().x; }
  void seconds(double s) { world.step_frames(static_cast<int>(s * 60 + 0.5)); }

  bl::World world;
  splineMove* walker = nullptr;
};

TEST_F(WalkerTest, WalksAtItsSpeedAndChangesSpeedThroughTheTweensTimeScale) {
  walker->speed = 5;
  walker->StartMove();
  seconds(2);
  EXPECT_NEAR(x(), 10, 0.2);
  walker->ChangeSpeed(10);
  EXPECT_FLOAT_EQ(walker->tween.time_scale(), 2);
  seconds(1);
  EXPECT_NEAR(x(), 20, 0.3);

  walker->timeValue = TimeValue::time;  // 6 seconds for the whole path
  walker->speed = 6;
  walker->StartMove();
  walker->ChangeSpeed(12);
  EXPECT_FLOAT_EQ(walker->tween.time_scale(), 0.5f);
}

TEST_F(WalkerTest, LoopTypesAtThePathsEnd) {
  struct Case {
    LoopType loop;
    bool reverse_after;
    float x_after;  // where it is 7 s in (the path takes 6 s at 5 m/s)
  };
  for (Case c :
       {Case{LoopType::loop, false, 5}, Case{LoopType::pingPong, true, 25}, Case{LoopType::yoyo, true, 25}}) {
    walker->Stop();
    walker->reverse = false;
    walker->loopType = c.loop;
    walker->speed = 5;
    walker->StartMove();
    seconds(7);
    SCOPED_TRACE(static_cast<int>(c.loop));
    EXPECT_EQ(walker->reverse, c.reverse_after);
    EXPECT_NEAR(x(), c.x_after, 0.3);
    EXPECT_TRUE(walker->is_moving());
  }
}

TEST_F(WalkerTest, WaypointsPassedSetCurrentPointAlsoWalkingBackwards) {
  walker->speed = 10;
  walker->StartMove();
  seconds(1.55);
  EXPECT_EQ(walker->currentPoint, 1);
  walker->reverse = true;
  walker->StartMove();  // from the last point back
  EXPECT_NEAR(x(), 30, 1e-3);
  seconds(1.05);
  EXPECT_EQ(walker->currentPoint, 2);
}

TEST_F(WalkerTest, PauseWithATimedResume) {
  walker->speed = 5;
  walker->StartMove();
  seconds(1);
  walker->Pause(2);
  float at = x();
  seconds(1.9);
  EXPECT_FLOAT_EQ(x(), at);
  seconds(0.5);
  EXPECT_GT(x(), at + 1);
  walker->Pause(0);
  at = x();
  seconds(5);
  EXPECT_FLOAT_EQ(x(), at);
  walker->Resume();
  seconds(0.5);
  EXPECT_GT(x(), at);
}

TEST_F(WalkerTest, GoToWaypointAndTheRandomOrderFromAFixedSeed) {
  walker->speed = 5;
  walker->StartMove();
  walker->GoToWaypoint(2);
  EXPECT_NEAR(x(), 20, 1e-3);

  walker->Stop();
  walker->loopType = LoopType::random;
  walker->rand.seed(7);
  walker->currentPoint = 0;
  walker->StartMove();
  std::vector<int> order = walker->rndArray;
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], 0);  // the walk begins at the waypoint last passed
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_THAT(sorted, ElementsAre(0, 1, 2, 3));
  // The same seed gives the same order.
  walker->Stop();
  walker->rand.seed(7);
  walker->currentPoint = 0;
  walker->StartMove();
  EXPECT_EQ(walker->rndArray, order);
}

// From 10 m off the path it walks to the first point, then on along the path from there, with no jump.
TEST_F(WalkerTest, MoveToPathHandsOverAtThePathsFirstPoint) {
  walker->object().transform().set_position({0, 0, -10});
  walker->moveToPath = true;
  walker->speed = 5;
  walker->StartMove();
  bl::Vec3 last = walker->object().transform().position();
  float longest_step = 0;
  for (int frame = 0; frame < 9 * 60; ++frame) {
    world.step();
    bl::Vec3 now = walker->object().transform().position();
    longest_step = std::max(longest_step, bl::distance(now, last));
    last = now;
    if (frame == 2 * 60 + 6) {  // 10.5 m walked: just past the first point
      EXPECT_FALSE(walker->moveToPath);
      EXPECT_NEAR(now.x, 0.5f, 0.1f);
      EXPECT_NEAR(now.z, 0, 1e-3f);
    }
  }
  EXPECT_LE(longest_step, 5.0f / 60 + 1e-3f);
  EXPECT_NEAR(x(), 30, 1e-3);  // the 40 m take 8 s
  EXPECT_EQ(walker->currentPoint, 3);
  EXPECT_FALSE(walker->tween.valid());
}

// A speed-based walker given speed 0 stands until given another; a duration-based one cannot take a path
// in 0 seconds and keeps its speed, with a warning.
TEST_F(WalkerTest, ChangeSpeedToZero) {
  struct Case {
    TimeValue timing;
    float speed;  // 5 m/s, or 6 s for the path
    bool stands;
  };
  for (Case c : {Case{TimeValue::speed, 5, true}, Case{TimeValue::time, 6, false}}) {
    SCOPED_TRACE(static_cast<int>(c.timing));
    walker->timeValue = c.timing;
    walker->speed = c.speed;
    walker->StartMove();
    seconds(1);
    std::size_t cursor = bl::log::end_index();
    walker->ChangeSpeed(0);
    auto lines = bl::log::entries_since(cursor);
    float at = x();
    seconds(1);
    if (c.stands) {
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(walker->speed, 0);
      EXPECT_EQ(walker->tween.time_scale(), 0);
      EXPECT_FLOAT_EQ(x(), at);
      walker->ChangeSpeed(5);
      seconds(1);
      EXPECT_NEAR(x(), at + 5, 0.2);
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].message, "Walker: ChangeSpeed(0) refused: a path cannot take 0 seconds");
      EXPECT_EQ(walker->speed, c.speed);
      EXPECT_EQ(walker->tween.time_scale(), 1);
      EXPECT_NEAR(x(), at + 5, 0.2);
    }
  }
}

// SetPath as a script calls it, with a reference, and a custom ease curve as data gives it.
TEST_F(WalkerTest, SetPathByReferenceAndACustomEaseCurve) {
  bl::Object& other = world.create_object("Other");
  auto& container = other.add_component<bl::PathContainer>();
  other.create_child("A").transform().set_position({0, 0, 10});
  other.create_child("B").transform().set_position({10, 0, 10});
  const bl::TypeInfo& type = *bl::type_registry().find("splineMove");
  type.field("animEaseType")
      ->set(*walker,
            bl::ValueList{bl::ValueList{0.0f, 0.0f}, bl::ValueList{0.5f, 0.9f}, bl::ValueList{1.0f, 1.0f}});
  EXPECT_EQ(bl::format_value(type.field("animEaseType")->get(*walker)), "[[0, 0], [0.5, 0.9], [1, 1]]");
  walker->easeType = bl::Ease::Custom;
  walker->timeValue = TimeValue::time;
  walker->speed = 2;  // seconds for the path

  ASSERT_TRUE(bl::type_registry().call(walker->object(), "splineMove", "SetPath", other.handle()));
  EXPECT_EQ(walker->pathContainer.get(), &container);
  EXPECT_TRUE(walker->is_moving());
  seconds(1);  // half the time, nine tenths of the way
  EXPECT_NEAR(x(), 9, 0.1);
  EXPECT_NEAR(walker->object().transform().position().z, 10, 1e-3);
}

TEST_F(WalkerTest, AWalkerWithoutAPathSaysSoAndStandsStill) {
  std::size_t cursor = bl::log::end_index();
  walker->pathContainer.reset();
  walker->StartMove();
  auto lines = bl::log::entries_since(cursor);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, "Walker has no path! Please set Path Container.");
  EXPECT_FALSE(walker->tween.valid());
}

}  // namespace
