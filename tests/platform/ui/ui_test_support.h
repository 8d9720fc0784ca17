/*
 * Gives the UI tests a world, short helpers that build canvases and widgets, and a probe that
 * turns calls into lines of text. An event binding made by call_probe names a probe operation;
 * when the event fires, the operation appends to calls, and the test compares that list. UiTest
 * registers the types before each test body, which the lookup of those operations by name depends
 * on.
 */
#pragma once
// Widgets on a test world, and a component whose operations note what they were called with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_types.h"

namespace bl::test {

class Probe : public Component {
 public:
  std::vector<std::string> calls;
  // Must point at a live slider before ReadSlider is called, since it is dereferenced there
  // without a check; the same goes for the dropdown.
  Handle<Slider> slider;
  Handle<Dropdown> dropdown;

  void Ping() { calls.push_back("ping"); }
  void TakeInt(int v) { calls.push_back("int " + std::to_string(v)); }
  void TakeFloat(float v) { calls.push_back("float " + format_float(v)); }
  void TakeBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
  void TakeString(std::string v) { calls.push_back("string " + v); }
  // Reads the widget at the moment of the call instead of taking an argument, so the log shows
  // what the widget held while its event was firing.
  void ReadSlider() { calls.push_back("slider " + format_float(slider->value)); }
  void ReadDropdown() { calls.push_back("dropdown " + std::to_string(dropdown->value)); }
};

inline void register_test_types() {
  register_ui_types(type_registry());
  type_registry()
      .add<Probe>("Probe")
      .operation("Ping", &Probe::Ping)
      .operation("TakeInt", &Probe::TakeInt)
      .operation("TakeFloat", &Probe::TakeFloat)
      .operation("TakeBool", &Probe::TakeBool)
      .operation("TakeString", &Probe::TakeString)
      .operation("ReadSlider", &Probe::ReadSlider)
      .operation("ReadDropdown", &Probe::ReadDropdown);
}

// Leaving the argument out stores an empty Value, as used for operations that take no parameter.
inline EventBinding call_probe(Object& target, std::string operation, Value argument = {}) {
  return {target.handle(), "Probe", std::move(operation), std::move(argument)};
}

// A box of fixed size pinned to the parent's top-left corner.
inline RectLayout& pin(Object& o, Rect box) {
  auto& r = o.add_component<RectLayout>();
  // With both anchors at the corner the offsets are plain positions in the parent's box: {10, 20,
  // 100, 50} becomes offsets (10, 20) and (110, 70).
  r.anchorMin = r.anchorMax = {0, 0, 0};
  r.offsetMin = {box.x, box.y, 0};
  r.offsetMax = {box.x + box.w, box.y + box.h, 0};
  return r;
}

inline Object& canvas(World& w, std::string name, int sort_order = 0) {
  Object& o = w.create_object(std::move(name));
  o.add_component<Canvas>().sortOrder = sort_order;
  return o;
}

template <typename Widget>
Widget& widget(World& w, Object& parent, std::string name, Rect box) {
  Object& o = w.create_object(std::move(name), &parent);
  // Adds the layout itself, so callers must not pin the object a second time; they can fetch the
  // RectLayout from it to change it.
  pin(o, box);
  return o.add_component<Widget>();
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    register_test_types();
  }
  void TearDown() override { log::set_echo(true); }

  World world;
  // Initialised from world, so it has to stay declared after it.
  Probe& probe = world.create_object("Probe").add_component<Probe>();
};

}  // namespace bl::test
