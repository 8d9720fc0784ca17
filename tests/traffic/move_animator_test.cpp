#include <gtest/gtest.h>

#include <cmath>

#include "app/register_types.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/navigation/nav_agent.h"
#include "platform/tween/bezier_move.h"
#include "traffic/move_animator.h"
#include "traffic/spline_move.h"

using namespace busline;

namespace {

// Three characters, one for each kind of mover, over a walkable field: a path walker and a Bezier mover on
// the same straight 10 m path along +x, and a navigation agent facing +z.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Path", "components": [ { "type": "PathContainer" } ], "children": [
      { "name": "P0", "position": [0, 0, 0] }, { "name": "P1", "position": [3.3333333, 0, 0] },
      { "name": "P2", "position": [6.6666667, 0, 0] }, { "name": "P3", "position": [10, 0, 0] } ] },
  { "name": "Walker", "components": [
      { "type": "splineMove",
        "fields": { "pathContainer": "Path", "speed": 2, "pathType": "Linear", "pathMode": "Ignore" } },
      { "type": "MoveAnimator" }, { "type": "Animator" } ] },
  { "name": "Bezier", "components": [
      { "type": "BezierMove", "fields": { "pathContainer": "Path", "speed": 3 } },
      { "type": "MoveAnimator", "fields": { "mType": "Bezier" } }, { "type": "Animator" } ] },
  { "name": "Level", "components": [ { "type": "NavigationMesh" } ], "children": [
      { "name": "Field", "components": [ { "type": "NavigationArea", "fields": { "size": [60, 0, 60] } } ] },
      { "name": "Nav", "position": [0, 0, -20], "components": [
          { "type": "NavMeshAgent", "fields": { "speed": 4 } },
          { "type": "MoveAnimator", "fields": { "mType": "NavMesh", "nAgent": "." } },
          { "type": "Animator" } ] } ] } ] })";

class MoveAnimatorTest : public ::testing::Test {
 protected:
  MoveAnimatorTest() {
    bl::log::set_echo(false);
    busline::register_all_types();
    busline::install_systems(world);
    bl::Result<bl::SceneRoots> build = bl::load_scene_text(kScene, "movers.json");
    EXPECT_TRUE(build.ok()) << build.error().message();
    for (auto& root : build.value()) world.adopt(std::move(root));
    world.step();
  }
  bl::Object& find(const char* path) { return *world.find(path); }
  MoveAnimator& driver(const char* path) { return *find(path).get_component<MoveAnimator>(); }
  float animated_speed(const char* path) {
    return find(path).get_component<bl::Animator>()->GetFloat("Speed");
  }

  bl::World world;
};

// Each kind feeds its own mover's speed while it moves, and 0 once it stops.
TEST_F(MoveAnimatorTest, EachKindFeedsItsMoversSpeed) {
  splineMove& walker = *find("Walker").get_component<splineMove>();
  bl::BezierMove& bezier = *find("Bezier").get_component<bl::BezierMove>();
  bl::NavMeshAgent& agent = *find("Level/Nav").get_component<bl::NavMeshAgent>();
  EXPECT_EQ(driver("Walker").hMove.get(), &walker);
  EXPECT_EQ(driver("Bezier").bMove.get(), &bezier);
  EXPECT_EQ(driver("Level/Nav").nAgent.get(), &agent);

  walker.StartMove();
  bezier.StartMove();
  ASSERT_TRUE(agent.SetDestination({20, 0, -20}));  // to its right
  world.step_frames(15);
  EXPECT_FLOAT_EQ(driver("Walker").speed, 2);
  EXPECT_FLOAT_EQ(animated_speed("Walker"), 2);
  EXPECT_FLOAT_EQ(driver("Bezier").speed, 3);
  EXPECT_FLOAT_EQ(animated_speed("Bezier"), 3);
  // Still speeding up and turning: the speed is the agent's, the turn where it wants to go seen from the
  // character, in degrees.
  MoveAnimator& nav = driver("Level/Nav");
  EXPECT_GT(nav.speed, 0.5f);
  EXPECT_FLOAT_EQ(nav.speed, agent.velocity().length());
  EXPECT_FLOAT_EQ(animated_speed("Level/Nav"), nav.speed);
  bl::Vec3 wanted = find("Level/Nav").transform().inverse_transform_direction(agent.desiredVelocity());
  EXPECT_NEAR(nav.angle, std::atan2(wanted.x, wanted.z) * 180 / 3.14159f, 1e-3);
  EXPECT_GT(nav.angle, 30);
  EXPECT_LT(nav.angle, 90);

  walker.Stop();
  bezier.Stop();
  agent.set_is_stopped(true);
  world.step_frames(2);
  EXPECT_EQ(driver("Walker").speed, 0);
  EXPECT_EQ(driver("Bezier").speed, 0);
  EXPECT_EQ(nav.speed, 0);
  EXPECT_EQ(animated_speed("Bezier"), 0);
}

}  // namespace
