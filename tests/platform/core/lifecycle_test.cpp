/*
 * Steps worlds by hand and compares the exact order of the entries that recorder components write
 * into a journal as they are created, enabled, started, updated, disabled and destroyed. Clearing
 * the journal after the setup limits a comparison to what follows. Callbacks hung on a recorder's
 * start or update change the tree in the middle of a frame, to pin down what still happens in that
 * frame and what waits. The journal is declared before the world, so it outlives the recorders
 * that were given it. The last tests use counters and a query instead, to check that a component's
 * hooks are found through its base classes too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/recorder.h"
#include "platform/core/world.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A scene of two roots built as a detached tree, the way the scene loader hands them over.
SceneRoots two_recorders(Journal& j) {
  SceneRoots b;
  auto a = std::make_unique<Object>("A");
  a->add_component<Recorder>(j, "a");
  auto b_root = std::make_unique<Object>("B");
  // B carries no recorder itself, so b1 entries appear only if the load reaches below the roots.
  b_root->create_child("B1").add_component<Recorder>(j, "b1");
  b.push_back(std::move(a));
  b.push_back(std::move(b_root));
  return b;
}

TEST(Lifecycle, CreationOnLoadThenStartsAfterAllCreationsThenUpdates) {
  Journal j;
  World w;
  w.scenes().add("S", [&](const SceneBuildContext&) { return two_recorders(j); });
  // The load itself runs create and enable, object by object; start waits for the first step.
  ASSERT_TRUE(w.load_scene_now(0));
  EXPECT_THAT(j, ElementsAre("a.create", "a.enable", "b1.create", "b1.enable"));
  j.clear();
  w.step();
  EXPECT_THAT(only(j, "a."), ElementsAre("a.start", "a.update"));
  // Every start of the load comes before any update.
  EXPECT_THAT(j, ElementsAre("a.start", "b1.start", "a.update", "b1.update"));
}

TEST(Lifecycle, InactiveObjectsAndDisabledComponentsGetNoSteps) {
  Journal j;
  World w;
  Object& off = w.create_object("Off");
  off.set_active(false);
  off.add_component<Recorder>(j, "off");
  Object& parent_off = w.create_object("ParentOff");
  parent_off.create_child("Child").add_component<Recorder>(j, "child");
  parent_off.set_active(false);
  Object& on = w.create_object("On");
  // Added to an active object, this one is created and enabled at once, then disabled; the clear
  // below drops those entries.
  on.add_component<Recorder>(j, "dis").set_enabled(false);
  j.clear();  // the child was created before its parent went off

  w.step_frames(3);
  // A disabled component on an active object has been created, and nothing more.
  EXPECT_THAT(j, IsEmpty());

  // Creation happens on first activation, once; re-activation only enables again.
  off.set_active(true);
  EXPECT_THAT(j, ElementsAre("off.create", "off.enable"));
  off.set_active(false);
  off.set_active(true);
  EXPECT_THAT(only(j, "off."), ElementsAre("off.create", "off.enable", "off.disable", "off.enable"));
}

TEST(Lifecycle, DisabledComponentIsCreatedOnActivationButNotEnabled) {
  Journal j;
  World w;
  Object& o = w.create_object("O");
  o.set_active(false);
  Recorder& r = o.add_component<Recorder>(j, "r");
  r.set_enabled(false);
  o.set_active(true);
  EXPECT_THAT(j, ElementsAre("r.create"));
  // Enabling takes effect at once, but start still waits for the step. Create is not repeated,
  // since the activation above already ran it.
  r.set_enabled(true);
  w.step();
  EXPECT_THAT(j, ElementsAre("r.create", "r.enable", "r.start", "r.update"));
}

TEST(Lifecycle, ObjectSwitchedOnDuringStartStartsInTheSameFrameBeforeItsUpdate) {
  Journal j;
  World w;
  Object& late = w.create_object("Late");
  late.set_active(false);
  late.add_component<Recorder>(j, "late");
  Recorder& first = w.create_object("First").add_component<Recorder>(j, "first");
  // The callback runs while starts are being handed out, so the world has to pick up a component
  // that was not waiting when the frame began.
  first.on_start = [&] { late.set_active(true); };
  j.clear();
  w.step();
  // Late starts after First yet updates before it: updates follow the tree, where Late was made
  // first, and not the order of the starts.
  EXPECT_THAT(j, ElementsAre("first.start", "late.create", "late.enable", "late.start", "late.update",
                             "first.update"));
}

TEST(Lifecycle, ObjectSwitchedOnDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
  Journal j;
  World w;
  Object& late = w.create_object("Late");
  late.set_active(false);
  late.add_component<Recorder>(j, "late");
  Recorder& first = w.create_object("First").add_component<Recorder>(j, "first");
  w.step();
  first.on_update = [&] { late.set_active(true); };
  j.clear();
  w.step();
  // Starts for this frame are over by now, so Late is created and enabled within First's update
  // but gets neither start nor update until the next step.
  EXPECT_THAT(j, ElementsAre("first.update", "late.create", "late.enable"));
  j.clear();
  first.on_update = nullptr;
  w.step();
  EXPECT_THAT(j, ElementsAre("late.start", "late.update", "first.update"));  // Late comes first in the tree
}

TEST(Lifecycle, DestructionIsDeferredToTheEndOfTheFrameAndHandlesThenReadEmpty) {
  Journal j;
  World w;
  Object& victim = w.create_object("Victim");
  victim.create_child("Kid").add_component<Recorder>(j, "kid");
  // Handles are taken at three depths, the root, its child and the child's component, because
  // destroying the root must empty them all.
  Handle<Object> victim_handle = victim.handle();
  Handle<Object> kid_handle = victim.child(0).handle();
  Handle<Recorder> comp_handle = victim.child(0).get_component<Recorder>()->handle_as<Recorder>();
  Recorder& killer = w.create_object("Killer").add_component<Recorder>(j, "killer");
  w.step();
  killer.on_update = [&] {
    w.destroy(victim);
    EXPECT_TRUE(victim_handle);  // still there within the frame
    EXPECT_NE(w.find("Victim"), nullptr);
  };
  j.clear();
  w.step();
  // Victim stands before Killer in the tree, so the kid has already updated when the destroy is
  // asked for; its disable and destroy follow at the end of that same frame.
  EXPECT_THAT(only(j, "kid."), ElementsAre("kid.update", "kid.disable", "kid.destroy"));
  EXPECT_FALSE(victim_handle);
  EXPECT_FALSE(kid_handle);
  EXPECT_FALSE(comp_handle);
  EXPECT_EQ(comp_handle.get(), nullptr);
  EXPECT_EQ(w.find("Victim"), nullptr);
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
  Journal j;
  World w;
  Object& o = w.create_object("O");
  Recorder& r = o.add_component<Recorder>(j, "r");
  Handle<Component> h = r.handle();
  w.step();
  w.destroy(r);
  EXPECT_EQ(o.get_component<Recorder>(), nullptr);  // gone for lookups at once
  j.clear();
  w.step();
  // The destroy was asked for between two frames, and the next step does not update the component
  // once more before letting it go.
  EXPECT_THAT(j, ElementsAre("r.disable", "r.destroy"));
  EXPECT_FALSE(h);
  EXPECT_NE(w.find("O"), nullptr);
}

TEST(Lifecycle, PointerEventsReachTheTargetsComponentsAtTheNextFrame) {
  Journal j;
  World w;
  Object& button = w.create_object("Button");
  button.add_component<Recorder>(j, "b");
  w.step();
  // Input waits for the next step: back_pressed still reads false right after press_back, and the
  // button hears of the pointer only then, ahead of its update.
  w.input().pointer_down(button.handle());
  w.input().press_back();
  EXPECT_FALSE(w.input().back_pressed());
  j.clear();
  w.step();
  EXPECT_EQ(j.front(), "b.down");
  EXPECT_TRUE(w.input().back_pressed());
  // The release is queued while the button is still active, and the button goes off before the
  // step that would deliver it. Only the disable is left in the journal.
  w.input().pointer_up(button.handle());
  j.clear();
  button.set_active(false);  // a hidden widget gets nothing
  w.step();
  // A back press lasts a single frame, so it has gone without anything releasing it.
  EXPECT_FALSE(w.input().back_pressed());
  EXPECT_THAT(j, ElementsAre("b.disable"));
}

TEST(Lifecycle, UpdatesFollowTheTreeAsItChanges) {
  Journal j;
  World w;
  Object& a = w.create_object("A");
  Recorder& ra = a.add_component<Recorder>(j, "a");
  Object& b = w.create_object("B");
  b.add_component<Recorder>(j, "b");
  w.step();
  j.clear();
  w.step();
  EXPECT_THAT(j, ElementsAre("a.update", "b.update"));
  j.clear();
  a.set_parent(&b);
  w.step();
  // A parent updates before its children, so the move reverses the order. Moving between active
  // places writes no disable or enable, and a is not started again.
  EXPECT_THAT(j, ElementsAre("b.update", "a.update"));
  j.clear();
  ra.set_enabled(false);
  w.step();
  EXPECT_THAT(j, ElementsAre("a.disable", "b.update"));
  j.clear();
  ra.set_enabled(true);
  b.set_active(false);
  w.step();
  // Switching b off also disables a, now its child, after b itself. Neither is active when the
  // step comes, so no update follows.
  EXPECT_THAT(j, ElementsAre("a.enable", "b.disable", "a.disable"));
  j.clear();
  b.set_active(true);
  b.add_component<Recorder>(j, "b2");
  w.step();
  // Only b2 is new, so only it is created and started; the others are just enabled again. An
  // object's components update in the order they were added, b then b2, and its child a comes
  // after both.
  EXPECT_THAT(j, ElementsAre("b.enable", "a.enable", "b2.create", "b2.enable", "b2.start", "b.update",
                             "b2.update", "a.update"));
}

// Counts the steps it receives. It holds the fixed_updates counter but does not override
// fixed_update; FixedTicker does.
class Ticker : public Component {
 public:
  int updates = 0, fixed_updates = 0;
  void update() override { ++updates; }
};
// Overrides nothing itself, so its updates arrive only if the override in its base is noticed.
class TickerByInheritance : public Ticker {};
class FixedTicker : public Ticker {
 public:
  void fixed_update() override { ++fixed_updates; }
};

TEST(Lifecycle, StepsComeFromTheClassOrItsBases) {
  World w;
  Object& o = w.create_object("O");
  auto& inherited = o.add_component<TickerByInheritance>();
  auto& fixed = o.add_component<FixedTicker>();
  // Handed over ready made as a pointer instead of being built by add_component, it must still get
  // the same steps. That overload returns the base type, hence the cast.
  auto& handed = static_cast<FixedTicker&>(o.add_component(std::make_unique<FixedTicker>()));
  w.step_frames(6);  // 0.1 s: five fixed steps
  EXPECT_EQ(inherited.updates, 6);
  EXPECT_EQ(fixed.updates, 6);
  EXPECT_EQ(fixed.fixed_updates, 5);
  EXPECT_EQ(handed.updates, 6);
  EXPECT_EQ(handed.fixed_updates, 5);
}

// The body is empty because overriding the hook is what counts, not what it does.
class Reaching : public Component {
 public:
  void on_animator_ik(int) override {}
};
class ReachingByInheritance : public Reaching {};

// The IK pass passes over objects none of whose components set goals; a class that might must not be
// taken for one that does not.
TEST(Lifecycle, AnimatorIkHookComesFromTheClassOrItsBases) {
  World w;
  Object& o = w.create_object("O");
  EXPECT_FALSE(o.add_component<Ticker>().listens_to_animator_ik());
  EXPECT_TRUE(o.add_component<Reaching>().listens_to_animator_ik());
  EXPECT_TRUE(o.add_component<ReachingByInheritance>().listens_to_animator_ik());
  // Made without make_component, nothing is known of its class: it gets the hook.
  EXPECT_TRUE(o.add_component(std::make_unique<Ticker>()).listens_to_animator_ik());
}

}  // namespace
}  // namespace bl::test
