/*
 * Exercises the choice of on-screen control mode and how it decides which one of four panels is
 * visible. The mode is held outside any World, so the fixture puts it back to buttons before and
 * after each test to keep one case from leaking into the next. Tests build controls with
 * make_controls, change the mode either through the component or through the free function, then
 * read the result back with shown.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_types.h"

namespace bl {
namespace {

// What the scene binds to onModeChosen: here it only counts.
class ChoiceCounter : public Component {
 public:
  int calls = 0;
  void Chosen() { ++calls; }
};

class VehicleControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once for the suite; the binding in make_controls and the registry call in the switching
    // test find their targets by these registered names.
    register_vehicle_types(type_registry());
    type_registry().add<ChoiceCounter>("ChoiceCounter").operation("Chosen", &ChoiceCounter::Chosen);
  }
  void SetUp() override { set_mobile_control_mode(kButtonsMode); }
  void TearDown() override { set_mobile_control_mode(kButtonsMode); }

  // The controls with their four panels, made the way a scene makes them.
  VehicleControls& make_controls(World& w) {
    auto root = std::make_unique<Object>("BtnContainer");
    auto& c = root->add_component<VehicleControls>();
    c.pedalsPanel = root->create_child("Pedals").handle();
    c.tiltPanel = root->create_child("Tilt").handle();
    c.steeringWheelPanel = root->create_child("Wheel").handle();
    c.joystickPanel = root->create_child("Joystick").handle();
    counter = &root->add_component<ChoiceCounter>();
    // The target is looked up by component and operation name, so both strings must match the
    // registration in SetUpTestSuite or the counter stays at zero.
    c.onModeChosen.bindings.push_back({root->handle(), "ChoiceCounter", "Chosen", {}});
    w.adopt(std::move(root));
    return c;
  }
  // Which panels are shown, in mode order.
  static std::vector<bool> shown(const VehicleControls& c) {
    std::vector<bool> out;
    for (const auto* p : {&c.pedalsPanel, &c.tiltPanel, &c.steeringWheelPanel, &c.joystickPanel})
      out.push_back(p->get()->active_self());
    return out;
  }

  World world;
  ChoiceCounter* counter = nullptr;
};

TEST_F(VehicleControlsTest, SettingTheModeTakesZeroToThreeOnly) {
  struct Case {
    int index;
    bool taken;
    int mode_after;
  };
  ASSERT_EQ(mobile_control_mode(), kButtonsMode);
  // The rows share one mode and depend on their order: -1 and 4 must leave the 2 set by the first
  // row, and 100 the 1 set just before it.
  for (Case c : {Case{2, true, 2}, Case{-1, false, 2}, Case{4, false, 2}, Case{3, true, 3}, Case{0, true, 0},
                 Case{1, true, 1}, Case{100, false, 1}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(set_mobile_control_mode(c.index), c.taken);
    EXPECT_EQ(mobile_control_mode(), c.mode_after);
  }
}

TEST_F(VehicleControlsTest, SwitchingShowsTheChosenPanelAndAlwaysReportsTheChoice) {
  VehicleControls& controls = make_controls(world);
  EXPECT_EQ(shown(controls), (std::vector<bool>{true, false, false, false}));
  struct Case {
    int index;
    std::vector<bool> panels;
  };
  const Case cases[] = {
      {2, {false, false, true, false}},  {1, {false, true, false, false}}, {3, {false, false, false, true}},
      {-1, {false, false, false, true}}, {4, {false, false, false, true}}, {0, {true, false, false, false}},
  };
  int calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ASSERT_TRUE(
        type_registry().call(controls.object(), "VehicleControls", "SetMobileController", Value(c.index)));
    EXPECT_EQ(shown(controls), c.panels);
    // Rejected indices count too: -1 and 4 keep the joystick panel from the row before, yet each
    // still raises the event, giving six calls after six rows.
    EXPECT_EQ(counter->calls, ++calls);
  }
}

TEST_F(VehicleControlsTest, TheModeOutlivesTheControlsAndTheNextOnesShowIt) {
  {
    World first;
    make_controls(first).SetMobileController(kSteeringWheelMode);
  }
  VehicleControls& next = make_controls(world);
  EXPECT_EQ(shown(next), (std::vector<bool>{false, false, true, false}));
  // Switched off and on again, it shows the mode chosen meanwhile.
  next.set_enabled(false);
  // Set through the free function while the component is disabled, so only enabling it again can
  // bring the panels up to date.
  set_mobile_control_mode(kTiltMode);
  next.set_enabled(true);
  EXPECT_EQ(shown(next), (std::vector<bool>{false, true, false, false}));
}

TEST_F(VehicleControlsTest, MissingPanelsAreSkipped) {
  auto root = std::make_unique<Object>("Controls");
  auto& c = root->add_component<VehicleControls>();
  // The other three handles stay empty, so the check below reads this panel directly; shown would
  // dereference all four.
  c.tiltPanel = root->create_child("Tilt").handle();
  world.adopt(std::move(root));
  c.SetMobileController(kTiltMode);
  EXPECT_TRUE(c.tiltPanel.get()->active_self());
  EXPECT_EQ(mobile_control_mode(), kTiltMode);
}

}  // namespace
}  // namespace bl
