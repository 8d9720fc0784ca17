/*
 * Checks how scene JSON becomes a tree of Objects, from whole files with includes and references
 * to the exact message for each kind of bad data. Good scenes are loaded, compared field by field,
 * and sent through write_scene() and back. Bad ones must give a single error that names the file
 * the fault is in, the JSON pointer and what was found. Other tests cover include loops, limits on
 * depth and size, and presets, which are a list shared by all loads and so are cleared after each
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/scene_writer.h"
#include "platform/data/test_types.h"

namespace bl::test {
namespace {

const std::string kFixtures = BUSLINE_DATA_FIXTURES;

// Collects borrowed pointers in file order for write_scene(). The Result still owns the objects,
// so it has to outlive the list, and it must hold a value: callers assert ok() first.
std::vector<const Object*> roots_of(const Result<SceneRoots>& b) {
  std::vector<const Object*> out;
  for (const auto& r : b.value()) out.push_back(r.get());
  return out;
}

class SceneLoader : public ::testing::Test {
 protected:
  void SetUp() override { register_test_types(); }
  void TearDown() override { scene_presets().clear(); }
};

TEST_F(SceneLoader, LoadsEveryKindWithIncludesAndReferences) {
  Result<SceneRoots> b = load_scene_file(kFixtures + "/round_trip.json");
  ASSERT_TRUE(b.ok()) << b.error().message();
  ASSERT_EQ(b.value().size(), 4u);
  // The Result owns the roots, so these references and the ones taken from them below hold as long
  // as b does.
  Object& bus = *b.value()[0];
  Object& root_panel = *b.value()[1];
  Object& stop1 = *b.value()[2];
  Object& stop2 = *b.value()[3];

  // The included objects come first, then the object's own children.
  ASSERT_EQ(bus.child_count(), 3u);
  EXPECT_EQ(bus.child(0).name(), "Cab");
  EXPECT_EQ(bus.child(1).name(), "Panel");
  EXPECT_EQ(bus.child(2).name(), "Wheel");
  Object& frame = *bus.find_child("Cab/Frame");
  Object& panel = bus.child(1);
  ASSERT_NE(panel.find_child("Seat"), nullptr);
  EXPECT_EQ(panel.find_child("Seat")->transform().local_scale(), (Vec3{1, 0.5f, 1}));

  EXPECT_EQ(bus.tag(), "Player");
  EXPECT_EQ(panel.tag(), "Dash");
  EXPECT_EQ(root_panel.tag(), "Untagged");
  EXPECT_TRUE(bus.active_self());
  EXPECT_FALSE(bus.child(2).active_self());
  EXPECT_EQ(bus.transform().local_position(), (Vec3{1.5f, 0, -2}));
  EXPECT_EQ(bus.transform().local_scale(), (Vec3{2, 2, 2}));
  // A turn of 90 degrees about y carries forward from +z to +x. The sine and cosine behind it are
  // rounded, hence the tolerance, while position and scale are taken straight from the file and
  // compared exactly.
  Vec3 forward = bus.transform().forward();
  EXPECT_NEAR(forward.x, 1, 1e-5);
  EXPECT_NEAR(forward.z, 0, 1e-5);

  auto* horn = bus.get_component<Horn>();
  auto* door = bus.get_component<Door>();
  ASSERT_TRUE(horn && door);
  EXPECT_FLOAT_EQ(horn->volume, 0.1f);
  EXPECT_FALSE(door->enabled());
  EXPECT_TRUE(door->open);
  EXPECT_EQ(door->seats, 42);
  EXPECT_FLOAT_EQ(door->speed, 3);
  EXPECT_EQ(door->label, "front \"door\"");
  EXPECT_EQ(door->mood, Mood::Busy);
  EXPECT_EQ(door->hinge, (Vec3{0.1f, 2, -0.5f}));
  // References are compared by address: an object of the same name elsewhere in the tree would not
  // do. The frame is inside an included file, so references can only be resolved once the included
  // objects exist.
  EXPECT_EQ(door->frame.get(), &frame);
  EXPECT_EQ(door->horn.get(), horn);
  EXPECT_THAT(door->codes, ::testing::ElementsAre(3, 1, 4));
  ASSERT_EQ(door->stops.size(), 2u);
  EXPECT_EQ(door->stops[0].get(), &stop1);
  EXPECT_EQ(door->stops[1].get(), &stop2);

  const auto& calls = door->on_open.bindings;
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].target.get(), &bus);
  EXPECT_EQ(calls[0].operation, "Play");
  EXPECT_TRUE(calls[0].argument.empty());
  // The target is held as the object, not the component: the call on stop1 names its component
  // type separately, as the written form further down shows.
  EXPECT_EQ(calls[1].target.get(), &stop1);
  EXPECT_EQ(calls[1].argument.as<int>(), 2);
  EXPECT_EQ(calls[2].argument.as<float>(), 1.0f);  // an int widened for a float operation
  EXPECT_EQ(calls[3].argument.as<std::string>(), "doors closing");

  // In the included file, "Panel" is that file's own Panel, not the scene root of the same name;
  // ".." and "/Bus" still reach out of it.
  auto* frame_door = frame.get_component<Door>();
  ASSERT_NE(frame_door, nullptr);
  EXPECT_EQ(frame_door->frame.get(), &bus.child(0));
  EXPECT_EQ(frame_door->horn.get(), horn);
  ASSERT_EQ(frame_door->stops.size(), 1u);
  EXPECT_EQ(frame_door->stops[0].get(), &panel);
  EXPECT_EQ(frame_door->mood, Mood::Late);
  auto* panel_door = panel.get_component<Door>();
  ASSERT_NE(panel_door, nullptr);
  EXPECT_EQ(panel_door->frame.get(), &frame);
  // A component reference left unset tests false instead of pointing at something by default.
  EXPECT_FALSE(panel_door->horn);
}

TEST_F(SceneLoader, WrittenSceneLoadsBackAndWritesTheSame) {
  Result<SceneRoots> first = load_scene_file(kFixtures + "/round_trip.json");
  ASSERT_TRUE(first.ok()) << first.error().message();
  nlohmann::json written = write_scene(roots_of(first));

  // The label puts the text in the fixture folder, though it is read from memory.
  Result<SceneRoots> second = load_scene_text(written.dump(2), kFixtures + "/written.json");
  ASSERT_TRUE(second.ok()) << second.error().message() << "\n" << written.dump(2);
  nlohmann::json again = write_scene(roots_of(second));
  // The two written texts are compared with each other, not with the fixture: writing roots the
  // references and drops defaults, so the first pass may differ from the source. The second must
  // not, or each save would change the scene again.
  EXPECT_EQ(again.dump(2), written.dump(2));

  // Spot checks of what was written: references rooted at the scene, defaults left out.
  const nlohmann::json& bus = written["objects"][0];
  EXPECT_EQ(bus["components"][1]["fields"]["frame"], "/Bus/Cab/Frame");
  EXPECT_EQ(bus["components"][1]["fields"]["horn"], "/Bus");
  EXPECT_EQ(bus["components"][1]["enabled"], false);
  // The volume is a float, and 0.1f widened to a double would print as 0.10000000149011612. The
  // writer has to give the short form that reads back as the same float.
  EXPECT_EQ(bus["components"][0]["fields"]["volume"].dump(), "0.1");
  // The argument is written as 1.0, the float that SetVolume takes, after the int in the data was
  // widened at load. The braces make a JSON object because each inner pair begins with a string.
  EXPECT_EQ(bus["components"][1]["fields"]["on_open"][2],
            (nlohmann::json{{"target", "/Bus"}, {"type", "Horn"}, {"operation", "SetVolume"}, {"arg", 1.0}}));
  EXPECT_EQ(bus["rotation"], nlohmann::json::parse("[0, 90, 0]"));
  EXPECT_FALSE(written["objects"][1].contains("tag"));
  EXPECT_FALSE(written["objects"][1].contains("active"));
  // Wheel is at index 2 because the included Cab and Panel are written out before it as ordinary
  // children. Unlike the active objects, it has to carry the key, since false is not the default.
  EXPECT_EQ(bus["children"][2]["active"], false);
  Object& wheel = second.value()[0]->child(2);
  // Angles go through the stored rotation and back, so 10, 20 and 30 return only nearly exact. All
  // three differ, so swapped axes would show.
  Vec3 angles = wheel.transform().local_euler_angles();
  EXPECT_NEAR(angles.x, 10, 1e-3);
  EXPECT_NEAR(angles.y, 20, 1e-3);
  EXPECT_NEAR(angles.z, 30, 1e-3);
}

// The scene of most bad-data rows: one object with the given components, and a Stop with no components.
std::string with_components(const std::string& components) {
  // The text is pasted in as it is, so a row can pass several components separated by commas, or
  // broken ones. Rows that need an object lacking a component aim at Stop. Positions in messages
  // count this prefix: it is 48 characters long, so the pasted text starts at column 49.
  return R"({ "objects": [ { "name": "Bus", "components": [ )" + components +
         R"( ] }, { "name": "Stop" } ] })";
}

struct BadCase {
  const char* what;
  std::string text;
  // The whole message, compared exactly. No row expects an empty one, so a load that wrongly
  // succeeds fails its row.
  std::string error;
};

TEST_F(SceneLoader, BadDataRefusesTheLoadWithOneMessage) {
  // The pointer to the first pasted component, which most rows extend by the part that is at
  // fault.
  const std::string c0 = "bad.json: /objects/0/components/0";
  // Syntax errors carry a line and column, other faults a pointer, and a number too large for a
  // double both: 1e400 ends at column 93. An int field goes by how the number is written, so 2.0
  // is refused like 2.5. Most call rows aim at Bus, which has no Horn there, yet the operation or
  // argument is blamed: those are checked before the target's component. The row passing a broken
  // reference adds a Horn first, so that the target holds and the argument alone is wrong; its
  // Door is therefore component 1.
  const BadCase cases[] = {
      {"syntax error", "{ \"objects\": [\n  { \"name\": \"Bus\", }\n] }",
       "bad.json:2:20: syntax error: unexpected '}'; expected string literal"},
      {"bytes that are not UTF-8", "{ \"objects\": [ { \"name\": \"\xff\" } ] }",
       "bad.json:1:27: syntax error: invalid string: ill-formed UTF-8 byte"},
      {"not an object", "[]", "bad.json: expected an object, found an array"},
      {"no objects", "{}", "bad.json: /objects: expected an array of objects, found nothing"},
      {"no name", R"({ "objects": [ { "tag": "Stop" } ] })",
       "bad.json: /objects/0/name: expected a string, found nothing"},
      {"unknown key on an object", R"({ "objects": [ { "name": "Bus", "colour": "red" } ] })",
       "bad.json: /objects/0/colour: unknown key \"colour\""},
      {"unknown key on a component", with_components(R"({ "type": "Horn", "field": {} })"),
       c0 + "/field: unknown key \"field\""},
      {"position of two numbers", R"({ "objects": [ { "name": "Bus", "position": [1, 2] } ] })",
       "bad.json: /objects/0/position: expected a vector [x, y, z], found an array of 2"},
      {"unknown type", with_components(R"({ "type": "Hron" })"),
       c0 + "/type: expected a registered component type, found \"Hron\""},
      {"type data cannot create", with_components(R"({ "type": "Fixed" })"),
       c0 + "/type: expected a type that data can create, found \"Fixed\""},
      {"unknown field", with_components(R"({ "type": "Horn", "fields": { "volum": 2 } })"),
       c0 + "/fields/volum: Horn has no field \"volum\""},
      {"int given a string", with_components(R"({ "type": "Door", "fields": { "seats": "many" } })"),
       c0 + "/fields/seats: expected an integer, found \"many\""},
      {"int given 2.5", with_components(R"({ "type": "Door", "fields": { "seats": 2.5 } })"),
       c0 + "/fields/seats: expected an integer, found 2.5"},
      {"int given 2.0", with_components(R"({ "type": "Door", "fields": { "seats": 2.0 } })"),
       c0 + "/fields/seats: expected an integer, found 2.0"},
      {"enum with a bad name", with_components(R"({ "type": "Door", "fields": { "mood": "Sleepy" } })"),
       c0 + "/fields/mood: expected one of \"Calm\", \"Busy\", \"Late\", found \"Sleepy\""},
      {"bad list item", with_components(R"({ "type": "Door", "fields": { "codes": [1, null] } })"),
       c0 + "/fields/codes/1: expected an integer, found null"},
      {"reference that is not a string",
       with_components(R"({ "type": "Door", "fields": { "frame": true } })"),
       c0 + "/fields/frame: expected a reference to an object, found true"},
      {"broken reference", with_components(R"({ "type": "Door", "fields": { "frame": "Bus/door" } })"),
       c0 + "/fields/frame: no object at \"Bus/door\""},
      {"parent of a root", with_components(R"({ "type": "Door", "fields": { "frame": "../Stop" } })"),
       c0 + "/fields/frame: no object at \"../Stop\""},
      {"component reference to an object without it",
       with_components(R"({ "type": "Door", "fields": { "horn": "Stop" } })"),
       c0 + "/fields/horn: \"Stop\" has no Horn"},
      {"broken reference in a list",
       with_components(R"({ "type": "Door", "fields": { "stops": ["Stop", "Stpo"] } })"),
       c0 + "/fields/stops/1: no object at \"Stpo\""},
      {"call of an unknown operation",
       with_components(
           R"({ "type": "Door", "fields": { "on_open": [ { "target": ".", "type": "Horn", "operation": "Hoot" } ] } })"),
       c0 + "/fields/on_open/0/operation: Horn has no operation \"Hoot\""},
      {"call of an unknown type",
       with_components(
           R"({ "type": "Door", "fields": { "on_open": [ { "target": ".", "type": "Bell", "operation": "Ring" } ] } })"),
       c0 + "/fields/on_open/0/type: expected a registered component type, found \"Bell\""},
      {"call argument of the wrong kind",
       with_components(
           R"({ "type": "Door", "fields": { "on_open": [ { "target": ".", "type": "Horn", "operation": "Press", "arg": "two" } ] } })"),
       c0 + "/fields/on_open/0/arg: expected an integer, found \"two\""},
      {"call argument missing",
       with_components(
           R"({ "type": "Door", "fields": { "on_open": [ { "target": ".", "type": "Horn", "operation": "Press" } ] } })"),
       c0 + "/fields/on_open/0/arg: expected an integer, found nothing"},
      {"call argument to an operation that takes none",
       with_components(
           R"({ "type": "Door", "fields": { "on_open": [ { "target": ".", "type": "Horn", "operation": "Play", "arg": 1 } ] } })"),
       c0 + "/fields/on_open/0/arg: expected no argument, found 1"},
      {"call of an operation that takes two arguments",
       with_components(
           R"({ "type": "Door", "fields": { "on_open": [ { "target": ".", "type": "Horn", "operation": "Tune", "arg": "A" } ] } })"),
       c0 + "/fields/on_open/0/operation: Horn.Tune takes a string and a number, more than a call in data "
            "can pass"},
      {"call passing a broken reference",
       with_components(
           R"({ "type": "Horn" }, { "type": "Door", "fields": { "on_open": [ { "target": ".", "type": "Horn", "operation": "Aim", "arg": "Stpo" } ] } })"),
       "bad.json: /objects/0/components/1/fields/on_open/0/arg: no object at \"Stpo\""},
      {"call passing a number for a reference",
       with_components(
           R"({ "type": "Door", "fields": { "on_open": [ { "target": ".", "type": "Horn", "operation": "Aim", "arg": 3 } ] } })"),
       c0 + "/fields/on_open/0/arg: expected a reference to an object, found 3"},
      {"list of a fixed size given another",
       with_components(R"({ "type": "Door", "fields": { "span": [1, 2, 3] } })"),
       c0 + "/fields/span: expected a list of 2 entries, each a number, found an array of 3"},
      {"call target without the type",
       with_components(
           R"({ "type": "Door", "fields": { "on_open": [ { "target": "Stop", "type": "Horn", "operation": "Play" } ] } })"),
       c0 + "/fields/on_open/0/target: \"Stop\" has no Horn"},
      {"missing include", R"({ "objects": [ { "name": "Bus", "include": "parts/nowhere.json" } ] })",
       kFixtures + "/bad.json: /objects/0/include: cannot read \"parts/nowhere.json\""},
      {"bad data in an included file",
       R"({ "objects": [ { "name": "Bus", "include": "parts/bad_part.json" } ] })",
       kFixtures +
           "/parts/bad_part.json: /objects/0/components/0/fields/volume: expected a number, found \"loud\""},
      // The parser itself refuses these: they were blamed on the top-level file, without a line.
      {"a number too large for a double",
       with_components(R"({ "type": "Horn", "fields": { "volume": 1e400 } })"),
       "bad.json:1:93: /objects/0/components/0/fields/volume: expected a number within double range, found "
       "1e400"},
      {"a number too large in an included file",
       R"({ "objects": [ { "name": "Bus", "include": "parts/huge_number.json" } ] })",
       kFixtures +
           "/parts/huge_number.json:3:83: /objects/0/components/0/fields/volume: expected a number within "
           "double range, found 1e400"},
      {"a key given twice", R"({ "objects": [ { "name": "Bus", "tag": "A", "tag": "B" } ] })",
       "bad.json: /objects/0/tag: the key \"tag\" is given twice"},
      {"a field given twice",
       with_components(R"({ "type": "Door", "fields": { "seats": 1, "speed": 2, "seats": 3 } })"),
       c0 + "/fields/seats: the key \"seats\" is given twice"},
      {"leaving out without an include", R"({ "objects": [ { "name": "Bus", "without": ["Horn"] } ] })",
       "bad.json: /objects/0/without: leaves out nothing without an \"include\""},
      {"leaving out an unknown type",
       R"({ "objects": [ { "name": "Bus", "include": "parts/driven.json", "without": ["Horn", "Hron"] } ] })",
       kFixtures + "/bad.json: /objects/0/without/1: expected a registered component type, found \"Hron\""},
      {"leaving out a single name",
       R"({ "objects": [ { "name": "Bus", "include": "parts/driven.json", "without": "Horn" } ] })",
       kFixtures + "/bad.json: /objects/0/without: expected an array of component types, found \"Horn\""},
  };
  for (const BadCase& c : cases) {
    // Rows that include files are labelled in the fixture folder, so their includes resolve there.
    bool includes = c.text.find("include") != std::string::npos;
    // The choice goes by the row's text, not its title: the row on leaving out without an include
    // has no such key in its text, so it keeps the bare label and its message starts with
    // "bad.json".
    Result<SceneRoots> b = load_scene_text(c.text, includes ? kFixtures + "/bad.json" : "bad.json");
    EXPECT_EQ(b.ok() ? "" : b.error().message(), c.error) << c.what;
  }
}

// The error keeps where apart from what: a caller can show the file and the pointer on their own, and the
// pointer is that of the file the fault is in, an included one as well.
TEST_F(SceneLoader, AnErrorSaysWhereApartFromWhat) {
  // The two halves of the message in the table above, which joins them as where, a colon and what.
  struct Case {
    const char* what_case;
    std::string text;
    std::string where, what;
  };
  // The where of a syntax error is the file with line and column, that of a fault in the whole
  // document the file alone, with no pointer. For the included file it starts at that file's own
  // root, so /objects/0 is the part's first object and not the Bus that includes it.
  const Case cases[] = {
      {"a field's value", with_components(R"({ "type": "Horn", "fields": { "volume": "loud" } })"),
       "bad.json: /objects/0/components/0/fields/volume", "expected a number, found \"loud\""},
      {"an element of a list", with_components(R"({ "type": "Door", "fields": { "codes": [1, "x"] } })"),
       "bad.json: /objects/0/components/0/fields/codes/1", "expected an integer, found \"x\""},
      {"the whole document", "[]", "bad.json", "expected an object, found an array"},
      {"the parser, with its line and column", "{ \"objects\": [ 1, ] }", "bad.json:1:19",
       "syntax error: unexpected ']'; expected '[', '{', or a literal"},
      {"an included file", R"({ "objects": [ { "name": "Bus", "include": "parts/bad_part.json" } ] })",
       kFixtures + "/parts/bad_part.json: /objects/0/components/0/fields/volume",
       "expected a number, found \"loud\""},
  };
  for (const Case& c : cases) {
    bool includes = c.text.find("include") != std::string::npos;
    Result<SceneRoots> b = load_scene_text(c.text, includes ? kFixtures + "/bad.json" : "bad.json");
    ASSERT_FALSE(b.ok()) << c.what_case;
    EXPECT_EQ(b.error().where, c.where) << c.what_case;
    EXPECT_EQ(b.error().what, c.what) << c.what_case;
  }
  EXPECT_EQ(load_scene_file(kFixtures + "/none.json").error(),
            (Error{"cannot read the file", kFixtures + "/none.json"}));
  // A preset is no part of the file, so its error gives the type and field in place of a pointer.
  // It is checked although the Horn in the data sets no volume of its own.
  scene_presets() = {{"Horn", "volume", Value("loud")}};
  EXPECT_EQ(load_scene_text(with_components(R"({ "type": "Horn" })"), "presets.json").error(),
            (Error{"expected a number, found \"loud\"", "presets.json: preset Horn.volume"}));
}

// "without" drops the included file's own components of those types; its objects keep all of theirs.
TEST_F(SceneLoader, AnIncludeCanLeaveOutTheFilesOwnComponents) {
  const std::string label = kFixtures + "/without.json";
  Result<SceneRoots> whole =
      load_scene_text(R"({ "objects": [ { "name": "Bus", "include": "parts/driven.json" } ] })", label);
  ASSERT_TRUE(whole.ok()) << whole.error().message();
  // Shows that the file does bring a Probe and a Door. Without this, their absence below could
  // pass for the wrong reason.
  EXPECT_TRUE(whole.value()[0]->get_component<Probe>() && whole.value()[0]->get_component<Door>());

  Result<SceneRoots> shown = load_scene_text(
      R"({ "objects": [ { "name": "Bus", "include": "parts/driven.json", "without": ["Probe", "Door"] } ] })",
      label);
  ASSERT_TRUE(shown.ok()) << shown.error().message();
  const Object& bus = *shown.value()[0];
  ASSERT_NE(bus.get_component<Horn>(), nullptr);
  // Horn is not in the list, so it has to come through with the file's own value, not merely
  // exist.
  EXPECT_FLOAT_EQ(bus.get_component<Horn>()->volume, 0.3f);
  EXPECT_EQ(bus.get_component<Probe>(), nullptr);
  EXPECT_EQ(bus.get_component<Door>(), nullptr);
  ASSERT_EQ(bus.child_count(), 1u);
  EXPECT_NE(bus.child(0).get_component<Probe>(), nullptr);
}

TEST_F(SceneLoader, IncludeLoopsAndMissingFilesAreRefused) {
  Result<SceneRoots> loop = load_scene_file(kFixtures + "/loop_a.json");
  const std::string a = kFixtures + "/loop_a.json", b = kFixtures + "/loop_b.json";
  // The blame falls on loop_b, whose include closes the circle by asking for loop_a while that is
  // still being loaded. The chain lists the files from the outermost in and ends with the repeated
  // one.
  EXPECT_EQ(loop.error().message(), b + ": /objects/0/include: include loop: " + a + " -> " + b + " -> " + a);

  EXPECT_EQ(load_scene_file(kFixtures + "/none.json").error().message(),
            kFixtures + "/none.json: cannot read the file");
  // A folder can be opened on some systems but not read as a file, so it has to give the same
  // error as a missing one.
  EXPECT_EQ(load_scene_file(kFixtures).error().message(), kFixtures + ": cannot read the file");
  // Reading /dev/zero would never reach an end, so the loader has to turn it down before reading.
  // Surplus ".." steps stay at the root of the file system, which lets the path work from folders
  // up to eight levels down.
  Result<SceneRoots> device =
      load_scene_text(R"({ "objects": [ { "name": "A", "include": "../../../../../../../../dev/zero" } ] })",
                      kFixtures + "/bad.json");
  EXPECT_THAT(device.error().message(),
              ::testing::EndsWith("cannot read \"../../../../../../../../dev/zero\""));
}

TEST_F(SceneLoader, DeepNestingIsRefusedWithoutCrashing) {
  // Builds objects nested one in the other, the innermost with an empty child list. For two levels
  // it opens object, list, object, list and then closes them in reverse, giving one root with one
  // child.
  auto chain = [](int levels) {
    std::string text = R"({ "objects": [ )";
    for (int i = 0; i < levels; ++i) text += R"({ "name": "L", "children": [ )";
    for (int i = 0; i < levels; ++i) text += "] }";
    return text + " ] }";
  };
  // The limit itself is still allowed; one level more is refused below.
  Result<SceneRoots> deepest = load_scene_text(chain(kMaxSceneDepth), "deep.json");
  EXPECT_TRUE(deepest.ok()) << deepest.error().message();

  std::string pointer = "/objects/0";
  // The root is level 1, so the loop adds "/children/0" kMaxSceneDepth times, here 64, and the
  // pointer names the object at level 65, the first one too deep.
  for (int i = 1; i < kMaxSceneDepth + 1; ++i) pointer += "/children/0";
  EXPECT_EQ(load_scene_text(chain(kMaxSceneDepth + 1), "deep.json").error().message(),
            "deep.json: " + pointer + ": objects nested more than 64 levels deep");

  // Parsing or freeing this with one call per level could exhaust the stack. The fault reported is
  // the outermost wrong value, so the message stays short however deep the brackets go.
  const std::string arrays = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(load_scene_text(R"({ "objects": )" + arrays + "}", "deep.json").error().message(),
            "deep.json: /objects/0: expected an object, found an array");
  EXPECT_EQ(load_scene_text(with_components(R"({ "type": "Door", "fields": { "codes": )" + arrays + "} }"),
                            "deep.json")
                .error()
                .message(),
            "deep.json: /objects/0/components/0/fields/codes/0: expected an integer, found an array");
}

// Each file includes the next one twice: twenty files under 200 bytes each would build a million objects.
TEST_F(SceneLoader, AScenesSizeIsLimitedAndTheMessageNamesTheIncludes) {
  const auto dir = std::filesystem::temp_directory_path() / ("scene-size-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  constexpr int kFiles = 20;
  // The last file holds one object, and each one before it holds two plus two copies of the next:
  // 1, 4, 10, 22 and so on, up to 1572862 for the first. The limit has to stop the build on the
  // way, since counting at the end would mean making them all.
  for (int i = 0; i < kFiles; ++i) {
    const std::string next = i + 1 < kFiles ? "f" + std::to_string(i + 1) + ".json" : "";
    std::ofstream out(dir / ("f" + std::to_string(i) + ".json"));
    if (next.empty())
      out << R"({ "objects": [ { "name": "Leaf" } ] })";
    else
      out << R"({ "objects": [ { "name": "A", "include": ")" << next << R"(" }, { "name": "B", "include": ")"
          << next << R"(" } ] })";
  }
  const auto file = [&](int i) { return (dir / ("f" + std::to_string(i) + ".json")).generic_string(); };
  Result<SceneRoots> b = load_scene_file(file(0));
  ASSERT_FALSE(b.ok());
  // Only the start of the include chain is compared. A is built before B, so the chain runs down
  // through the files in order, and how deep it was when the limit struck is left open.
  EXPECT_THAT(b.error().message(),
              ::testing::HasSubstr(": the scene builds more than 100000 objects, included through " +
                                   file(0) + " -> " + file(1) + " -> " + file(2) + " -> "));

  // Components count too: one object with more than can be built.
  std::string many = R"({ "type": "Horn" })";
  // One entry stands in the text already, so the loop brings it to one more than the limit. The
  // entry refused is the one at index 100000, the first past the allowed 100000.
  for (std::size_t i = 0; i < kMaxSceneComponents; ++i) many += R"(, { "type": "Horn" })";
  EXPECT_EQ(load_scene_text(with_components(many), "many.json").error().message(),
            "many.json: /objects/0/components/100000: the scene builds more than 100000 components");
  // An entry has no comma inside, so the last comma is the one before the final entry. Cutting
  // there leaves exactly the limit, which must load.
  many.resize(many.rfind(','));
  EXPECT_TRUE(load_scene_text(with_components(many), "many.json").ok());
  std::filesystem::remove_all(dir);
}

TEST_F(SceneLoader, PresetsApplyBeforeCreationToTheirTypeOnly) {
  // The data gives both components a volume, so the preset has to replace the Probe's 1 with 2.5
  // and leave the Horn's 0.5 alone, though the field has the same name.
  scene_presets().push_back({"Probe", "volume", Value(2.5f)});
  const std::string text = R"({ "objects": [ { "name": "Bus", "components": [
      { "type": "Probe", "fields": { "volume": 1 } }, { "type": "Horn", "fields": { "volume": 0.5 } } ] } ] })";
  Result<SceneRoots> b = load_scene_text(text, "presets.json");
  ASSERT_TRUE(b.ok()) << b.error().message();
  World world;
  // Ownership of the root moves from the Result to the world, so b's entry must not be used after
  // this. The Probe keeps the volume it saw at creation, which tells a preset applied in time from
  // one applied too late.
  Object& bus = world.adopt(std::move(b.value()[0]));
  EXPECT_FLOAT_EQ(bus.get_component<Probe>()->seen_at_create, 2.5f);
  EXPECT_FLOAT_EQ(bus.get_component<Horn>()->volume, 0.5f);

  // An int widens to a float field; a value of the wrong kind refuses the load.
  scene_presets() = {{"Probe", "volume", Value(3)}};
  Result<SceneRoots> widened = load_scene_text(text, "presets.json");
  ASSERT_TRUE(widened.ok()) << widened.error().message();
  EXPECT_FLOAT_EQ(widened.value()[0]->get_component<Probe>()->volume, 3.0f);
  // Assigning replaces the list, so each of these loads meets one preset only and the message can
  // come from no other.
  scene_presets() = {{"Probe", "volume", Value("loud")}};
  EXPECT_EQ(load_scene_text(text, "presets.json").error().message(),
            "presets.json: preset Probe.volume: expected a number, found \"loud\"");
  scene_presets() = {{"Probe", "loudness", Value(1.0f)}};
  EXPECT_EQ(load_scene_text(text, "presets.json").error().message(),
            "presets.json: preset Probe.loudness: Probe has no field \"loudness\"");
}

}  // namespace
}  // namespace bl::test
