/*
 * Checks an animator's named parameters, its damped float changes and the inverse kinematics (IK)
 * pass. Parameter and damping tests mostly use a bare Animator, as damping takes its time step as
 * an argument. The pass tests need install_animation on the world first; a step then runs the
 * component updates and afterwards the on_animator_ik calls. Helper components write both into a
 * journal, so order and number of calls are compared as a list of words.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"

namespace bl {
namespace {

using ::testing::ElementsAre;

TEST(AnimatorParameters, EachKindReadsBackWhatWasSet) {
  Animator a;
  a.SetBool("Open", true);
  a.SetInteger("Gear", 3);
  a.SetFloat("Speed", 2.5f);
  EXPECT_TRUE(a.GetBool("Open"));
  EXPECT_EQ(a.GetInteger("Gear"), 3);
  EXPECT_EQ(a.GetFloat("Speed"), 2.5f);
  // Setting declares the name under the setter's kind.
  EXPECT_THAT(a.boolParameters, ElementsAre("Open"));
  EXPECT_THAT(a.intParameters, ElementsAre("Gear"));
  EXPECT_THAT(a.floatParameters, ElementsAre("Speed"));
}

// The getters give the same default for an unknown name and for one declared but never set.
// parameter() tells them apart: it returns false for "Nope", but true with a float value for
// "Steer".
TEST(AnimatorParameters, UnknownAndDeclaredButUnsetReadAsDefaults) {
  Animator a;
  a.floatParameters = {"Steer"};
  EXPECT_FALSE(a.GetBool("Nope"));
  EXPECT_EQ(a.GetInteger("Nope"), 0);
  EXPECT_EQ(a.GetFloat("Steer"), 0.0f);
  Value v;
  EXPECT_FALSE(a.parameter("Nope", v));
  ASSERT_TRUE(a.parameter("Steer", v));
  EXPECT_TRUE(v.is<float>());
}

TEST(AnimatorParameters, ParameterReportsTheDeclaredKind) {
  Animator a;
  a.boolParameters = {"B"};
  a.intParameters = {"I"};
  a.SetFloat("F", 0.5f);
  a.SetInteger("I", 7);
  Value v;
  ASSERT_TRUE(a.parameter("B", v));
  EXPECT_TRUE(v.is<bool>() && !v.as<bool>());
  ASSERT_TRUE(a.parameter("I", v));
  EXPECT_TRUE(v.is<int>() && v.as<int>() == 7);
  ASSERT_TRUE(a.parameter("F", v));
  EXPECT_TRUE(v.is<float>() && v.as<float>() == 0.5f);
}

// The first declaration wins: Gear stays an int at its default 0, and the refused float write does
// not add the name to the float list either.
TEST(AnimatorParameters, AWriteOfAnotherKindIsRefused) {
  log::set_echo(false);
  World w;
  auto& a = w.create_object("Driver").add_component<Animator>();
  a.intParameters = {"Gear"};
  a.SetFloat("Gear", 2.0f);
  Value v;
  ASSERT_TRUE(a.parameter("Gear", v));
  EXPECT_TRUE(v.is<int>() && v.as<int>() == 0);
  EXPECT_TRUE(a.floatParameters.empty());
}

TEST(AnimatorDamping, ConvergesWithoutOvershootAndFasterForShorterTimes) {
  // Entry i of the trace is the value after i + 1 steps of 1/60 second. The animator starts with
  // Speed unset, so the curve climbs from 0 towards 1.
  auto after = [](float damp, int steps) {
    Animator a;
    std::vector<float> trace;
    for (int i = 0; i < steps; ++i) {
      a.SetFloat("Speed", 1.0f, damp, 1.0f / 60);
      trace.push_back(a.GetFloat("Speed"));
    }
    return trace;
  };
  // 300 steps are 5 seconds: 10 smoothing times for slow but 50 for fast, which is why fast is
  // held to a tighter tolerance at the end.
  auto slow = after(0.5f, 300);
  auto fast = after(0.1f, 300);
  for (std::size_t i = 1; i < slow.size(); ++i) {
    EXPECT_GE(slow[i], slow[i - 1]);
    EXPECT_LE(slow[i], 1.0f);
  }
  // Index 29 is the value after 30 steps, or 0.5 seconds: one smoothing time for slow, five for
  // fast.
  EXPECT_LT(slow[29], fast[29]);
  EXPECT_NEAR(slow.back(), 1.0f, 1e-3f);
  EXPECT_NEAR(fast.back(), 1.0f, 1e-5f);
  // Roughly a critically damped spring: after one smoothing time it has covered most of the way.
  EXPECT_GT(slow[29], 0.5f);
  EXPECT_LT(slow[29], 0.9f);
}

TEST(AnimatorDamping, ZeroDampTimeSetsAtOnceAndZeroDeltaKeepsTheValue) {
  Animator a;
  a.SetFloat("Speed", 4.0f, 0.0f, 1.0f / 60);
  EXPECT_EQ(a.GetFloat("Speed"), 4.0f);
  // With no time passed, a damped write must leave the 4 in place, although the target is 0.
  a.SetFloat("Speed", 0.0f, 0.3f, 0.0f);
  EXPECT_EQ(a.GetFloat("Speed"), 4.0f);
}

TEST(AnimatorDamping, ALargeStepDoesNotOvershoot) {
  Animator a;
  a.SetFloat("Speed", 10.0f);
  // One step of 5 seconds is 100 times the damping time. A step that simply scaled speed by time
  // could shoot far past -10, so the result must stop at the target.
  a.SetFloat("Speed", -10.0f, 0.05f, 5.0f);
  EXPECT_GE(a.GetFloat("Speed"), -10.0f);
}

// Sets the left hand goal in the IK pass and notes what it saw.
struct Reacher : Component {
  // Not owned: the vector must be alive whenever the world steps.
  std::vector<std::string>* journal;
  std::string label;
  // Starts at a value the tests never set as a weight, so a pass that did not run cannot be
  // mistaken for one that saw 0.
  float seen_weight = -1;
  Reacher(std::vector<std::string>& j, std::string l) : journal(&j), label(std::move(l)) {}
  void update() override { journal->push_back(label + ".update"); }
  void on_animator_ik(int layer) override {
    journal->push_back(label + ".ik" + std::to_string(layer));
    auto* a = object().get_component<Animator>();
    // Read before the writes below, so it shows the weight the pass handed over, not the one set
    // here.
    seen_weight = a->ik_goal(AvatarIKGoal::LeftHand).position_weight;
    a->SetIKPosition(AvatarIKGoal::LeftHand, {1, 2, 3});
    a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.75f);
  }
};

class IkPass : public ::testing::Test {
 protected:
  void SetUp() override { install_animation(w); }
  // The name doubles as the journal label, so a rig called "Driver" writes "Driver.update" and
  // "Driver.ik0". The reference returned ends with its object.
  Reacher& rig(const std::string& name, Object* parent = nullptr) {
    Object& o = w.create_object(name, parent);
    o.add_component<Animator>();
    return o.add_component<Reacher>(journal, name);
  }
  World w;
  std::vector<std::string> journal;
};

TEST_F(IkPass, RunsAfterTheUpdatesOfTheFrameInHierarchyOrderOncePerFrame) {
  install_animation(w);  // a second install adds nothing
  Object& bus = w.create_object("Bus");
  rig("Child", &bus);
  rig("Other");
  rig("Driver", &bus);  // enabled after Other, but earlier in the tree
  w.step();
  // The exact list proves three things: updates all come before the first IK call, tree order
  // beats creation order, and the double install does not produce a second ik0 per rig.
  EXPECT_THAT(journal, ElementsAre("Child.update", "Driver.update", "Other.update", "Child.ik0", "Driver.ik0",
                                   "Other.ik0"));
}

TEST_F(IkPass, WeightsAreResetBeforeEachPassAndGoalsStay) {
  Reacher& r = rig("Driver");
  auto* a = r.object().get_component<Animator>();
  a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
  a->SetIKRotationWeight(AvatarIKGoal::RightFoot, 1);
  a->SetIKHintPosition(AvatarIKHint::LeftElbow, {0, 1, 0});
  a->SetIKHintPositionWeight(AvatarIKHint::LeftElbow, 1);
  w.step();
  // The weight of 1 set before the step was cleared before the callback ran. The right foot, which
  // nobody sets again, stays at 0 below, while the hint keeps its position.
  EXPECT_EQ(r.seen_weight, 0.0f);
  const Animator::Goal& hand = a->ik_goal(AvatarIKGoal::LeftHand);
  EXPECT_EQ(hand.position, (Vec3{1, 2, 3}));
  EXPECT_EQ(hand.position_weight, 0.75f);
  EXPECT_EQ(a->ik_goal(AvatarIKGoal::RightFoot).rotation_weight, 0.0f);
  EXPECT_EQ(a->ik_hint(AvatarIKHint::LeftElbow).position_weight, 0.0f);
  EXPECT_EQ(a->ik_hint(AvatarIKHint::LeftElbow).position, (Vec3{0, 1, 0}));
  w.step();
  EXPECT_EQ(r.seen_weight, 0.0f);  // last frame's 0.75 was reset again
}

TEST_F(IkPass, SkipsAnimatorsThatAreOffOrWithoutThePassAndDisabledComponents) {
  struct Case {
    const char* what;
    std::function<void(Object&, Animator&, Reacher&)> change;
  };
  const std::vector<Case> cases = {
      {"inactive object", [](Object& o, Animator&, Reacher&) { o.set_active(false); }},
      {"disabled animator", [](Object&, Animator& a, Reacher&) { a.set_enabled(false); }},
      {"no IK pass", [](Object&, Animator& a, Reacher&) { a.ikPass = false; }},
      {"disabled component", [](Object&, Animator&, Reacher& r) { r.set_enabled(false); }},
  };
  for (const Case& c : cases) {
    Reacher& r = rig(c.what);
    Object& o = r.object();
    c.change(o, *o.get_component<Animator>(), r);
    // Drops entries of earlier cases, including those from the step that follows destroy.
    journal.clear();
    w.step();
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains(std::string(c.what) + ".ik0"))) << c.what;
    // Removes the rig before the next case; r and o must not be used after this.
    w.destroy(o);
    w.step();
  }
}

// Sets a goal weight in its per-frame step, outside the pass.
struct EarlyReacher : Component {
  // Updates come before the pass, so this weight is set anew in each frame and has to be gone
  // again by the end of the same step.
  void update() override {
    object().get_component<Animator>()->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  }
};

// Animators whose objects have no component that sets goals (walkers: most of a level's animators) are
// passed over, but keep the pass's rules: weights set outside it are gone after it, and the ones with
// goals to set still get their turn in hierarchy order.
TEST_F(IkPass, AnimatorsWithoutGoalSettersStillLoseWeightsSetOutsideThePass) {
  Object& walker = w.create_object("Walker");
  Animator& walking = walker.add_component<Animator>();
  Object& early = w.create_object("Early");
  Animator& early_animator = early.add_component<Animator>();
  early.add_component<EarlyReacher>();
  rig("Driver");
  Object& crowd = w.create_object("Crowd");
  // These twenty animators stand before Conductor in the tree, so its turn depends on their being
  // passed over correctly.
  for (int i = 0; i < 20; ++i) crowd.create_child("Walker").add_component<Animator>();
  rig("Conductor", &crowd);

  walking.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
  walking.SetIKHintPositionWeight(AvatarIKHint::LeftKnee, 0.5f);
  w.step();
  EXPECT_EQ(walking.ik_goal(AvatarIKGoal::LeftFoot).position_weight, 0.0f);
  EXPECT_EQ(walking.ik_hint(AvatarIKHint::LeftKnee).position_weight, 0.0f);
  // With both weights cleared, the animator must no longer count as weighted.
  EXPECT_FALSE(walking.ik_weighted());
  EXPECT_EQ(early_animator.ik_goal(AvatarIKGoal::RightHand).position_weight, 0.0f);
  EXPECT_THAT(journal, ElementsAre("Driver.update", "Conductor.update", "Driver.ik0", "Conductor.ik0"));
}

TEST(IkPassInstall, EachWorldGetsItsOwnPass) {
  // Declared outside the loop because it gathers the entries of both worlds. If installing were
  // remembered across worlds, the second round would lack "r1.ik0".
  std::vector<std::string> journal;
  for (int round = 0; round < 2; ++round) {
    World w;
    install_animation(w);
    Object& o = w.create_object("Driver");
    o.add_component<Animator>();
    o.add_component<Reacher>(journal, "r" + std::to_string(round));
    w.step();
  }
  EXPECT_THAT(journal, ElementsAre("r0.update", "r0.ik0", "r1.update", "r1.ik0"));
}

TEST(AnimatorTypes, RegisteredFields) {
  TypeRegistry reg;
  register_animation_types(reg);
  const TypeInfo* t = reg.find("Animator");
  // Stops the test on a missing type, before the loop would follow a null pointer.
  ASSERT_TRUE(t);
  for (const char* f : {"boolParameters", "intParameters", "floatParameters", "ikPass"})
    EXPECT_TRUE(t->field(f)) << f;
}

}  // namespace
}  // namespace bl
