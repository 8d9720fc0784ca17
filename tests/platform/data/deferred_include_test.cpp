// A load told what to build now leaves its other inactive includes waiting, built when first needed and
// then as the load would have built them; their data is checked at the load all the same.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/test_types.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// A scene with a played and a waiting part, each a bus file whose own component aims its horn at a root
// ("/Depot"), at a part of the file ("./Cab") and whose door's frame is in the file ("Cab/Frame").
class DeferredInclude : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_types();
    dir = fs::temp_directory_path() / ("busline-deferred-" + std::to_string(getpid()));
    fs::create_directories(dir / "parts");
    write("parts/bus.json", R"({
      "components": [ { "type": "Door", "fields": { "frame": "Cab/Frame", "horn": "./Cab", "stops": ["/Depot"] } } ],
      "objects": [ { "name": "Cab", "components": [ { "type": "Horn", "fields": { "volume": 0.5 } } ],
                     "children": [ { "name": "Frame" } ] } ] })");
    write("scene.json", R"({ "objects": [
      { "name": "Depot" },
      { "name": "Buses", "children": [
        { "name": "Played", "active": false, "include": "parts/bus.json" },
        { "name": "Waiting", "active": false, "include": "parts/bus.json" },
        { "name": "Shown", "include": "parts/bus.json" },
        { "name": "Own", "active": false, "include": "parts/bus.json", "children": [ { "name": "Mirror" } ] } ] } ] })");
  }
  void TearDown() override {
    scene_presets().clear();
    fs::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  Result<SceneRoots> load(std::vector<std::string> now) {
    SceneBuildContext context;
    context.build_now = std::move(now);
    return load_scene_file(dir / "scene.json", context);
  }
  // What a bus part holds, in words, for comparing one built at once with one built later.
  static std::string described(Object& bus) {
    const Door* door = bus.get_component<Door>();
    if (!door || bus.child_count() != 1) return "unbuilt";
    Object& cab = bus.child(0);
    const Horn* horn = cab.get_component<Horn>();
    return cab.name() + " " + std::to_string(horn ? horn->volume : -1) + " frame " +
           (door->frame.get() == cab.find_child("Frame") ? "ok" : "wrong") + " horn " +
           (door->horn.get() == horn ? "ok" : "wrong") + " stops " +
           (door->stops.size() == 1 && door->stops[0] && door->stops[0]->name() == "Depot" ? "ok" : "wrong");
  }

  fs::path dir;
};

TEST_F(DeferredInclude, OnlyInactiveBareIncludesOutsideThePlanWait) {
  Result<SceneRoots> b = load({"Buses/Played"});
  ASSERT_TRUE(b.ok()) << b.error().message();
  Object& buses = *b.value()[1];
  struct Case {
    const char* name;
    bool waits;
  };
  // Shown is active, Own has children of its own: both are built as always.
  for (Case c : {Case{"Played", false}, Case{"Waiting", true}, Case{"Shown", false}, Case{"Own", false}}) {
    SCOPED_TRACE(c.name);
    Object* bus = nullptr;
    for (const auto& child : buses.children())
      if (child->name() == c.name) bus = child.get();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->deferred(), c.waits);
    EXPECT_EQ(bus->child_count() == 0, c.waits);
  }
  // Without a plan, as every load before, everything is built.
  SceneBuildContext whole;
  Result<SceneRoots> all = load_scene_file(dir / "scene.json", whole);
  ASSERT_TRUE(all.ok());
  for (const auto& child : all.value()[1]->children()) EXPECT_FALSE(child->deferred()) << child->name();
}

// However it is reached (switched on, a path through it, asked outright, in a world or not), a waiting part
// becomes what the load would have made, the load's presets applied.
TEST_F(DeferredInclude, AWaitingPartIsBuiltAsTheLoadWouldHaveBuiltIt) {
  scene_presets().push_back({"Horn", "volume", Value(0.25f)});
  Result<SceneRoots> b = load({"Buses/Played"});
  ASSERT_TRUE(b.ok()) << b.error().message();
  scene_presets().clear();  // a later change is not the load's
  Object& buses = *b.value()[1];
  const std::string at_once = described(*buses.find_child("Played"));
  EXPECT_EQ(at_once, "Cab 0.250000 frame ok horn ok stops ok");

  for (const char* way : {"set_active", "find_child", "build_deferred", "in a world"}) {
    SCOPED_TRACE(way);
    scene_presets().push_back({"Horn", "volume", Value(0.25f)});
    Result<SceneRoots> again = load({"Buses/Played"});
    scene_presets().clear();
    ASSERT_TRUE(again.ok());
    World world;
    Object* holder = again.value()[1].get();
    Object& waiting = *holder->find_child("Waiting");
    ASSERT_TRUE(waiting.deferred());
    ASSERT_EQ(described(waiting), "unbuilt");
    const std::string w = way;
    if (w == "set_active") {
      waiting.set_active(true);
    } else if (w == "find_child") {
      EXPECT_NE(waiting.find_child("Cab/Frame"), nullptr);
      EXPECT_FALSE(waiting.active_self());
    } else if (w == "build_deferred") {
      EXPECT_TRUE(waiting.build_deferred().ok());
    } else {
      for (auto& root : std::move(again).value()) world.adopt(std::move(root));
      Object* in_world = world.find("Buses")->find_child("Waiting");
      ASSERT_NE(in_world, nullptr);
      in_world->set_active(true);
      EXPECT_EQ(world.find("/Buses/Waiting/Cab/Frame"), in_world->find_child("Cab/Frame"));  // live
      EXPECT_EQ(described(*in_world), at_once);
      continue;
    }
    EXPECT_FALSE(waiting.deferred());
    EXPECT_EQ(described(waiting), at_once);
  }
}

// A waiting part's bad data refuses the load as it always did, naming its file; one spoilt after the
// load fails when it is built, and the object is left as it was.
TEST_F(DeferredInclude, BadDataInAWaitingPartRefusesTheLoadAndOneSpoiltLaterLeavesItsObjectEmpty) {
  const std::string broken = R"({ "objects": [ { "name": "Cab" }, { "name": 3 } ] })";
  const std::string said = "parts/broken.json: /objects/1/name: expected a string, found 3";
  write("parts/broken.json", broken);
  write("scene.json", R"({ "objects": [ { "name": "Depot" }, { "name": "Buses", "children": [
    { "name": "Waiting", "active": false, "include": "parts/broken.json" } ] } ] })");
  Result<SceneRoots> refused = load({});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message().find(said), std::string::npos) << refused.error().message();

  // Good at the load (and found good by an earlier one: not built again to check), then spoilt.
  write("parts/broken.json", R"({ "objects": [ { "name": "Cab" } ] })");
  for (int load_number = 1; load_number <= 2; ++load_number) {
    SCOPED_TRACE(load_number);
    Result<SceneRoots> b = load({});
    ASSERT_TRUE(b.ok()) << b.error().message();
    Object& waiting = *b.value()[1]->find_child("Waiting");
    EXPECT_TRUE(waiting.deferred());
    EXPECT_EQ(waiting.child_count(), 0u);        // checked, and left waiting
    write("parts/broken.json", broken + "   ");  // another size: another file to the check
    Result<void> built = waiting.build_deferred();
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().message().find(said), std::string::npos) << built.error().message();
    EXPECT_EQ(waiting.child_count(), 0u);  // not the Cab it had made before the error
    EXPECT_FALSE(waiting.deferred());
    write("parts/broken.json", R"({ "objects": [ { "name": "Cab" } ] })");
  }

  // A file that cannot be read at all refuses the load too.
  write("scene.json", R"({ "objects": [ { "name": "Buses", "children": [
    { "name": "Waiting", "active": false, "include": "parts/none.json" } ] } ] })");
  Result<SceneRoots> missing = load({});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message().find("cannot read \"parts/none.json\""), std::string::npos)
      << missing.error().message();
}

}  // namespace
}  // namespace bl::test
