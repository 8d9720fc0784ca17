/*
 * Checks the widgets that carry a value, then the names under which data and scripts reach them
 * all. The slider and dropdown tables set a start value, call set_value once, and compare both the
 * stored value and whether the change event fired. The event is bound to a probe operation that
 * reads the widget back, so the log also shows that the new value was in place before the call.
 * The last tests go through the type registry instead of the C++ members, writing fields and
 * calling operations by name.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "ui_test_support.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct SliderCase {
  const char* name;
  float min, max, start, set;
  float expected;
  // Whether the stored value differs from start after clamping, which is what decides if the event
  // fires.
  bool fires;
};
void PrintTo(const SliderCase& c, std::ostream* os) {
  *os << c.name;
}

class SliderValue : public UiTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValue, ClampsAndFiresOnlyOnChange) {
  const SliderCase& c = GetParam();
  Slider& slider = world.create_object("Volume").add_component<Slider>();
  slider.minValue = c.min;
  slider.maxValue = c.max;
  // Written straight into the field and before the event is bound, so the start value adds nothing
  // to the log.
  slider.value = c.start;
  slider.onValueChanged.bindings = {call_probe(probe.object(), "ReadSlider")};
  // ReadSlider follows this handle, so it has to be set before set_value can fire the event.
  probe.slider = slider.handle_as<Slider>();

  slider.set_value(c.set);
  EXPECT_EQ(slider.value, c.expected);
  // The call reads the value the slider already holds.
  if (c.fires)
    EXPECT_THAT(probe.calls, ElementsAre("slider " + format_float(c.expected)));
  else
    EXPECT_THAT(probe.calls, IsEmpty());
}

// BelowMinAtMinIsNoChange asks for -1, which clamps to 0, the value already held, so nothing
// fires. BoundsEitherWayRound has a minimum of 1 and a maximum of 0, and 0.75 still counts as in
// range. A value that is not a number would compare unequal even to itself, so it has to leave the
// old 0.5 in place and fire nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SliderValue,
                         ::testing::Values(SliderCase{"InRange", 0, 1, 0, 0.5f, 0.5f, true},
                                           SliderCase{"AboveMaxClamps", 0, 1, 0, 2, 1, true},
                                           SliderCase{"BelowMinAtMinIsNoChange", 0, 1, 0, -1, 0, false},
                                           SliderCase{"SameValueIsNoChange", 0, 1, 0.25f, 0.25f, 0.25f,
                                                      false},
                                           SliderCase{"OwnRange", 10, 20, 10, 25, 20, true},
                                           SliderCase{"BoundsEitherWayRound", 1, 0, 0, 0.75f, 0.75f, true},
                                           SliderCase{"NotANumberIsIgnored", 0, 1, 0.5f,
                                                      std::numeric_limits<float>::quiet_NaN(), 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DropdownCase {
  const char* name;
  int option_count, start, set;
  int expected;
  bool fires;
};
void PrintTo(const DropdownCase& c, std::ostream* os) {
  *os << c.name;
}

class DropdownValue : public UiTest, public ::testing::WithParamInterface<DropdownCase> {};

TEST_P(DropdownValue, ClampsToTheOptionsAndFiresOnlyOnChange) {
  const DropdownCase& c = GetParam();
  Dropdown& dropdown = world.create_object("Quality").add_component<Dropdown>();
  // The value is an index into these options, so with four of them the valid range is 0 to 3.
  for (int i = 0; i < c.option_count; ++i) dropdown.options.push_back("Q" + std::to_string(i));
  dropdown.value = c.start;
  dropdown.onValueChanged.bindings = {call_probe(probe.object(), "ReadDropdown")};
  probe.dropdown = dropdown.handle_as<Dropdown>();

  dropdown.set_value(c.set);
  EXPECT_EQ(dropdown.value, c.expected);
  if (c.fires)
    EXPECT_THAT(probe.calls, ElementsAre("dropdown " + std::to_string(c.expected)));
  else
    EXPECT_THAT(probe.calls, IsEmpty());
}

// With four options, 9 clamps to 3 and fires because the start was 1, while 7 clamps to 3 and
// stays silent because the start was already 3. An empty list has no valid index, and the value
// stays at 0.
INSTANTIATE_TEST_SUITE_P(Cases, DropdownValue,
                         ::testing::Values(DropdownCase{"InRange", 4, 0, 2, 2, true},
                                           DropdownCase{"PastTheLastClamps", 4, 1, 9, 3, true},
                                           DropdownCase{"NegativeClampsToFirst", 4, 2, -1, 0, true},
                                           DropdownCase{"ClampedToCurrentIsNoChange", 4, 3, 7, 3, false},
                                           DropdownCase{"NoOptionsStaysAtZero", 0, 0, 2, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ImageFillIsClampedToZeroToOne) {
  Image& image = world.create_object("Gauge").add_component<Image>();
  const std::pair<float, float> cases[] = {{0.4f, 0.4f}, {1.5f, 1.0f}, {-0.5f, 0.0f}};
  for (auto [given, clamped] : cases) {
    // The setter clamps before it stores: 1.5 leaves 1.0 in the field itself. The direct write
    // further down leaves the raw number there, so it is the getter that has to clamp.
    image.set_fill_amount(given);
    EXPECT_EQ(image.fillAmount, clamped) << given;
    // Written into the field as data does, it still reads clamped.
    image.fillAmount = given;
    EXPECT_EQ(image.fill_amount(), clamped) << given;
  }
}

// Scenes and scripts reach the widgets by these names; a misspelt one would load as an unknown field.
struct FieldCase {
  const char* type;
  const char* field;
  Value value;
};

TEST_F(UiTest, FieldsSetByNameReachTheWidgets) {
  // One object carries every component under test, so looking a type up on it must pick the right
  // one among eight.
  Object& o = world.create_object("Widgets");
  auto& canvas_c = o.add_component<Canvas>();
  auto& rect = o.add_component<RectLayout>();
  auto& text = o.add_component<Text>();
  auto& image = o.add_component<Image>();
  auto& panel = o.add_component<Panel>();
  auto& slider = o.add_component<Slider>();
  auto& dropdown = o.add_component<Dropdown>();
  auto& button = o.add_component<Button>();

  // RectLayout is registered under the shorter name "Rect". Enum fields are given as a name
  // together with its number.
  const std::vector<FieldCase> cases = {
      {"Canvas", "sortOrder", 5},
      {"Canvas", "referenceWidth", 1024.0f},
      {"Canvas", "referenceHeight", 768.0f},
      {"Rect", "anchorMin", Vec3{0.1f, 0.2f, 0}},
      {"Rect", "anchorMax", Vec3{0.3f, 0.4f, 0}},
      {"Rect", "pivot", Vec3{0, 1, 0}},
      {"Rect", "offsetMin", Vec3{1, 2, 0}},
      {"Rect", "offsetMax", Vec3{3, 4, 0}},
      {"Text", "text", "Stop 3"},
      {"Text", "fontSize", 40},
      {"Text", "color", Vec3{1, 0, 0}},
      {"Text", "alignment", EnumValue{"LowerRight", 8}},
      {"Text", "blocksPointer", false},
      {"Image", "sprite", "gauge"},
      {"Image", "color", Vec3{0, 1, 0}},
      {"Image", "fillAmount", 0.5f},
      {"Image", "fillMethod", EnumValue{"Radial360", 3}},
      {"Image", "blocksPointer", false},
      {"Panel", "color", Vec3{0, 0, 1}},
      {"Panel", "blocksPointer", false},
      {"Button", "interactable", false},
      {"Slider", "value", 0.5f},
      {"Slider", "minValue", -1.0f},
      {"Slider", "maxValue", 2.0f},
      {"Slider", "interactable", false},
      {"Dropdown", "value", 1},
      {"Dropdown", "options", ValueList{"Low", "High"}},
      {"Dropdown", "interactable", false},
  };
  for (const FieldCase& c : cases) {
    const TypeInfo* type = type_registry().find(c.type);
    // These stop the test at the first failure because the pointer is used right after; the
    // streamed names tell which row failed.
    ASSERT_NE(type, nullptr) << c.type;
    const FieldInfo* field = type->field(c.field);
    ASSERT_NE(field, nullptr) << c.type << "." << c.field;
    Component* target = type->find_on(o);
    ASSERT_NE(target, nullptr) << c.type;
    field->set(*target, c.value);
    // Both sides are compared as formatted text, so one check serves numbers, vectors, enums and
    // lists alike.
    EXPECT_EQ(format_value(field->get(*target)), format_value(c.value)) << c.type << "." << c.field;
  }
  // Reading back through the registry would also succeed if a name were tied to the wrong member
  // of the same type. Looking at the C++ members directly rules that out for these fields.
  EXPECT_EQ(canvas_c.sortOrder, 5);
  EXPECT_EQ(rect.offsetMax, (Vec3{3, 4, 0}));
  EXPECT_EQ(text.alignment, TextAlignment::LowerRight);
  EXPECT_FALSE(text.blocksPointer);
  EXPECT_EQ(image.fillMethod, FillMethod::Radial360);
  EXPECT_EQ(panel.color, (Vec3{0, 0, 1}));
  EXPECT_EQ(slider.minValue, -1.0f);
  EXPECT_THAT(dropdown.options, ElementsAre("Low", "High"));
  EXPECT_FALSE(button.interactable);

  // For the event fields only the presence of the name is checked, not what can be written to
  // them.
  for (const char* events : {"onClick", "onPointerDown", "onPointerUp"})
    EXPECT_NE(type_registry().find("Button")->field(events), nullptr) << events;
  EXPECT_NE(type_registry().find("Slider")->field("onValueChanged"), nullptr);
  EXPECT_NE(type_registry().find("Dropdown")->field("onValueChanged"), nullptr);
}

TEST_F(UiTest, ValueOperationsCalledByName) {
  Object& o = world.create_object("Settings");
  Slider& slider = o.add_component<Slider>();
  Dropdown& dropdown = o.add_component<Dropdown>();
  dropdown.options = {"Low", "Mid", "High"};
  // An integer argument widens for the slider's number.
  EXPECT_TRUE(type_registry().call(o, "Slider", "SetValue", 3));
  EXPECT_TRUE(type_registry().call(o, "Dropdown", "SetValue", 2));
  // The 3 passed in is clamped to the slider's default upper bound of 1.
  EXPECT_EQ(slider.value, 1.0f);
  // Index 2 is the third option, and the caption is the text of the selected one.
  EXPECT_EQ(dropdown.caption(), "High");
}

}  // namespace
}  // namespace bl::test
