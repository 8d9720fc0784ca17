/*
 * Exercises registered operations called by name with packed arguments, and the round trip of
 * scene text into live objects and back to JSON. Both tests rely on the shared type registry,
 * which the fixture fills before either body runs. The first sends good and bad argument lists to
 * one operation, directly and as a message. The second loads a scene, fires the event stored in
 * it, writes the objects out and loads that output again, so the writer's forms must be readable
 * by the loader.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/scene_writer.h"
#include "platform/data/test_types.h"

namespace bl::test {
namespace {

class TypeRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test, but a function-level static in the helper makes the registration
    // happen once per process.
    register_test_types();
    // Entries are still recorded with the echo off; the first test counts them.
    log::set_echo(false);
  }
};

// Operations of two arguments take a list of them; ints still widen to floats, anything else is refused.
TEST_F(TypeRegistryTest, AnOperationOfTwoArgumentsTakesAListOfThem) {
  World w;
  Object& bus = w.create_object("Bus");
  Horn& horn = bus.add_component<Horn>();
  const OperationInfo* tune = type_registry().find("Horn")->operation("Tune");
  ASSERT_NE(tune, nullptr);
  EXPECT_EQ(describe(tune->args), "a string and a number");
  // The single-argument view reads None here, so the full list in args is what describes this
  // operation.
  EXPECT_EQ(tune->arg(), ArgKind::None);

  struct Case {
    const char* what;
    Value given;
    bool called;
  };
  const Case cases[] = {
      {"a string and an int", ValueList{"A", 440}, true},
      {"a string and a float", ValueList{"C", 261.5f}, true},
      {"one of two", ValueList{"A"}, false},
      {"three of two", ValueList{"A", 440, 1}, false},
      {"the wrong order", ValueList{440, "A"}, false},
      {"not a list", Value("A"), false},
  };
  for (const Case& c : cases) {
    // Tune stores its note here, so after clearing, a non-empty string shows that the call went
    // through.
    horn.said.clear();
    // Taken just before the call, so only its own entries count: none when accepted, one when
    // refused.
    std::size_t cursor = log::end_index();
    EXPECT_EQ(type_registry().call(bus, "Horn", "Tune", c.given), c.called) << c.what;
    EXPECT_EQ(!horn.said.empty(), c.called) << c.what;
    EXPECT_EQ(log::entries_since(cursor).size(), c.called ? 0u : 1u) << c.what;
  }
  EXPECT_EQ(horn.said, "");
  ASSERT_TRUE(type_registry().call(bus, "Horn", "Tune", ValueList{"A", 440}));
  EXPECT_EQ(horn.said, "A");
  EXPECT_FLOAT_EQ(horn.volume, 440);
  // A platform service messaging the object passes the list the same way.
  EXPECT_TRUE(send_message(bus, "Tune", ValueList{"B", 494}));
  EXPECT_EQ(horn.said, "B");
}

// A call in data passes a reference to an object; rotations read as Euler angles; a converted field keeps
// its own form. All of it writes back as it was read.
TEST_F(TypeRegistryTest, ReferenceArgumentsRotationsAndConvertedFieldsLoadAndWriteBack) {
  Result<SceneRoots> b = load_scene_text(R"({ "objects": [
      { "name": "Bus", "components": [ { "type": "Horn" }, { "type": "Door", "fields": {
          "tilt": [0, 90, 0], "span": [0.5, 2],
          "on_open": [ { "target": ".", "type": "Horn", "operation": "Aim", "arg": "Stop" } ] } } ] },
      { "name": "Stop" } ] })",
                                         "args.json");
  ASSERT_TRUE(b.ok()) << b.error().message();
  Object& bus = *b.value()[0];
  Door& door = *bus.get_component<Door>();
  // A quarter turn about y carries +z onto +x; the tolerance absorbs float rounding.
  Vec3 turned = door.tilt.rotate({0, 0, 1});
  EXPECT_NEAR(turned.x, 1, 1e-5);
  EXPECT_NEAR(turned.z, 0, 1e-5);
  EXPECT_FLOAT_EQ(door.span.first, 0.5f);
  EXPECT_FLOAT_EQ(door.span.second, 2);
  door.on_open.invoke();
  EXPECT_EQ(bus.get_component<Horn>()->aimed.get(), b.value()[1].get());

  nlohmann::json written = write_scene({b.value()[0].get(), b.value()[1].get()});
  const nlohmann::json& fields = written["objects"][0]["components"][1]["fields"];
  // Read as a bare name, written as a rooted path; the second load below shows that this form
  // resolves too.
  EXPECT_EQ(fields["on_open"][0]["arg"], "/Stop");
  EXPECT_EQ(fields["span"], nlohmann::json::parse("[0.5, 2]"));
  ASSERT_EQ(fields["tilt"].size(), 3u);
  EXPECT_NEAR(fields["tilt"][1].get<double>(), 90, 1e-3);
  Result<SceneRoots> again = load_scene_text(written.dump(), "written.json");
  ASSERT_TRUE(again.ok()) << again.error().message();
  again.value()[0]->get_component<Door>()->on_open.invoke();
  // The second load makes new objects, so the reference must lead to its own Stop, not the first
  // load's.
  EXPECT_EQ(again.value()[0]->get_component<Horn>()->aimed.get(), again.value()[1].get());
}

}  // namespace
}  // namespace bl::test
