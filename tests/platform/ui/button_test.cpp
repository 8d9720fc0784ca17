/*
 * Drives a button through presses, releases and clicks and compares the ordered log of calls its
 * three events produce. ButtonTest binds the down, up and click events to one probe, so a single
 * list shows both which events fired and in what order. Some tests call the button directly, some
 * send events through the world's input, which need a world step before their effect is checked,
 * and one goes through the type registry. All of them read the same probe log afterwards.
 */
#include <gmock/gmock.h>

#include "platform/ui/button.h"
#include "ui_test_support.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    // The base setup registers Probe and its operations, which the bindings below refer to by
    // name.
    UiTest::SetUp();
    button.onPointerDown.bindings = {call_probe(probe.object(), "TakeString", "down")};
    button.onPointerUp.bindings = {call_probe(probe.object(), "TakeString", "up")};
    button.onClick.bindings = {call_probe(probe.object(), "TakeString", "click")};
  }

  Object& root = canvas(world, "Canvas");
  Button& button = widget<Button>(world, root, "Go", {0, 0, 100, 40});
};

// Steps a script or the pointer takes on the button, one letter each: D down, U up, C click, x switch
// interactable off, o switch it back on.
struct Sequence {
  // Also becomes the test's name suffix, so it must be unique in the suite and hold only
  // characters gtest accepts.
  const char* name;
  const char* steps;
  std::vector<std::string> fired;
  // What held() must report after the last step; a refused press or a completed release leaves it
  // false.
  bool held_after;
};
void PrintTo(const Sequence& c, std::ostream* os) {
  *os << c.name;
}

class ButtonSequence : public ButtonTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(ButtonSequence, FiresItsEvents) {
  // The steps act on the button at once, without a world step, so the log holds the events in the
  // order of the letters.
  for (const char* s = GetParam().steps; *s; ++s) switch (*s) {
      case 'D':
        button.press_down();
        break;
      case 'U':
        button.release();
        break;
      case 'C':
        button.click();
        break;
      case 'x':
        button.interactable = false;
        break;
      case 'o':
        button.interactable = true;
        break;
    }
  std::vector<std::string> expected;
  // TakeString writes its argument behind "string ", so the case's "down" is compared as "string
  // down".
  for (const std::string& e : GetParam().fired) expected.push_back("string " + e);
  EXPECT_THAT(probe.calls, ElementsAreArray(expected));
  EXPECT_EQ(button.held(), GetParam().held_after);
}

// Interactable matters at both ends of a click. "DxU" still gets its up event but no click,
// because the button is off at the release; "DxoU" clicks because only the state at the release
// counts, not the gap in between.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonSequence,
    ::testing::Values(
        Sequence{"PressHolds", "D", {"down"}, true},
        Sequence{"PressThenReleaseClicks", "DU", {"down", "up", "click"}, false},
        Sequence{"ReleaseWithoutPressDoesNotClick", "U", {"up"}, false},
        Sequence{"NotInteractableRefusesThePress", "xDU", {"up"}, false},
        Sequence{"SwitchedOffWhileHeldGetsNoClick", "DxU", {"down", "up"}, false},
        Sequence{"BackOnBeforeTheReleaseClicks", "DxoU", {"down", "up", "click"}, false},
        Sequence{"ClickAlone", "C", {"click"}, false},
        Sequence{"ClickRefusedWhenNotInteractable", "xC", {}, false},
        Sequence{"SecondPressAfterRelease", "DUDU", {"down", "up", "click", "down", "up", "click"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, PointerEventsOfTheWorldPressAndReleaseIt) {
  world.input().pointer_down(button.object().handle());
  world.step();
  EXPECT_TRUE(button.held());
  world.input().pointer_up(button.object().handle());
  world.step();
  EXPECT_THAT(probe.calls, ElementsAre("string down", "string up", "string click"));
}

TEST_F(ButtonTest, HiddenWhileHeldItIsNoLongerHeld) {
  button.press_down();
  // Hiding drops the hold, and showing the button again does not bring it back. The pointer up
  // sent afterwards therefore fires the up event but no click.
  button.object().set_active(false);
  button.object().set_active(true);
  EXPECT_FALSE(button.held());
  world.input().pointer_up(button.object().handle());
  world.step();
  EXPECT_THAT(probe.calls, ElementsAre("string down", "string up"));
}

TEST_F(ButtonTest, BindingsReachTheirOperationsWithTheirArguments) {
  Object& other = world.create_object("Other");
  Probe& elsewhere = other.add_component<Probe>();
  // This replaces the click binding from SetUp, so "string click" is absent below. The integer 2
  // bound to TakeFloat arrives as a float and is logged as "float 2".
  button.onClick.bindings = {
      call_probe(probe.object(), "Ping"),
      call_probe(probe.object(), "TakeInt", 3),
      call_probe(probe.object(), "TakeFloat", 2.5f),
      call_probe(probe.object(), "TakeFloat", 2),
      call_probe(probe.object(), "TakeBool", true),
      call_probe(other, "TakeString", "stop"),
  };
  button.click();
  EXPECT_THAT(probe.calls, ElementsAre("ping", "int 3", "float 2.5", "float 2", "bool true"));
  EXPECT_THAT(elsewhere.calls, ElementsAre("string stop"));
}

TEST_F(ButtonTest, ScriptsWorkItThroughTheRegistry) {
  Object& o = button.object();
  for (const char* op : {"PressDown", "Release", "Click"})
    EXPECT_TRUE(type_registry().call(o, "Button", op, {}));
  // Two clicks are expected: Release after PressDown fires one of its own, and the Click operation
  // fires the other.
  EXPECT_THAT(probe.calls, ElementsAre("string down", "string up", "string click", "string click"));

  const FieldInfo* interactable = type_registry().find("Button")->field("interactable");
  ASSERT_NE(interactable, nullptr);
  interactable->set(button, false);
  // Emptied so that the check below sees only what the refused click adds.
  probe.calls.clear();
  button.click();
  EXPECT_THAT(probe.calls, IsEmpty());
}

}  // namespace
}  // namespace bl::test
