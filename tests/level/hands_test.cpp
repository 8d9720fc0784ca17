/*
 * Follows two weights from scene text to the animator: the text is loaded into an object, a world
 * adopts it and steps once, and the weights are read back first from the component and then from
 * the animator's goals and hints. Each case builds its own world, so no weight carries over from
 * the case before.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/register_types.h"
#include "level/hands.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"

using namespace busline;

namespace {

// The driver's IK weights as the scene sets them, or left to their default.
TEST(Hands, TheScenesIkWeightsHoldAndOneIsTheDefault) {
  busline::register_all_types();
  bl::log::set_echo(false);
  struct Case {
    const char* fields;  // the hands component's fields in the scene
    float left, right;
  };
  // Each string opens with a comma because it is appended after the last field of the component,
  // and an empty one still leaves valid JSON. The explicit 0 must stay 0 and not turn into the
  // default; the third case sets only the right side, so the left must read 1.
  for (Case c : {Case{"", 1, 1}, Case{R"(, "ikWeightLeft1": 0.25, "ikWeightRight1": 0)", 0.25f, 0},
                 Case{R"(, "ikWeightRight1": 0.5)", 1, 0.5f}}) {
    SCOPED_TRACE(c.fields);
    const std::string text = std::string(R"({ "objects": [ { "name": "Driver", "components": [
        { "type": "Animator" },
        { "type": "hands", "fields": { "leftIkTarget": "Driver/Left", "rightIkTarget": "Driver/Right",
                                       "hintLeft": "Driver/Left", "hintRight": "Driver/Right")") +
                             c.fields + R"( } } ],
      "children": [ { "name": "Left", "position": [-0.2, 0, 0] },
                    { "name": "Right", "position": [0.2, 0, 0] } ] } ] })";
    bl::Result<bl::SceneRoots> build = bl::load_scene_text(text, "hands.json");
    ASSERT_TRUE(build.ok()) << build.error().message();
    bl::World world;
    busline::install_systems(world);
    bl::Object& driver = world.adopt(std::move(build.value()[0]));
    // The goals and hints are filled while the world steps, so this has to come before the
    // animator is read.
    world.step();

    const hands& h = *driver.get_component<hands>();
    EXPECT_FLOAT_EQ(h.ikWeightLeft1, c.left);
    EXPECT_FLOAT_EQ(h.ikWeightRight1, c.right);
    // The inverse-kinematics pass hands them on to both goals and hints.
    const bl::Animator& anim = *driver.get_component<bl::Animator>();
    EXPECT_FLOAT_EQ(anim.ik_goal(bl::AvatarIKGoal::LeftHand).position_weight, c.left);
    EXPECT_FLOAT_EQ(anim.ik_goal(bl::AvatarIKGoal::LeftHand).rotation_weight, c.left);
    EXPECT_FLOAT_EQ(anim.ik_hint(bl::AvatarIKHint::LeftElbow).position_weight, c.left);
    EXPECT_FLOAT_EQ(anim.ik_goal(bl::AvatarIKGoal::RightHand).position_weight, c.right);
    EXPECT_FLOAT_EQ(anim.ik_goal(bl::AvatarIKGoal::RightHand).rotation_weight, c.right);
    EXPECT_FLOAT_EQ(anim.ik_hint(bl::AvatarIKHint::RightElbow).position_weight, c.right);
  }
}

}  // namespace
