/*
 * Checks that load_build_order() fills a SceneCatalog from a JSON list of scenes, and that a World
 * then loads those scenes by index, by name or in the background. A scene that fails to load must
 * leave the running scene and its objects in place, and a refused build order must leave the
 * catalog empty. The fixture registers the component types first, since scene data names them, and
 * mutes the log's echo while a test runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/build_order.h"
#include "platform/data/test_types.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;
const std::string kFixtures = BUSLINE_DATA_FIXTURES;

class BuildOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_types();
    log::set_echo(false);
  }
  void TearDown() override { log::set_echo(true); }
};

TEST_F(BuildOrder, ScenesLoadThroughTheWorldAndABadOneKeepsTheRunningScene) {
  World w;
  ASSERT_TRUE(load_build_order(kFixtures + "/build.json", w.scenes()).ok());
  ASSERT_EQ(w.scenes().size(), 2u);
  // Broken gets into the catalog although its data is bad: the build order needs its file to be
  // readable, and the contents are judged when the scene is loaded.
  EXPECT_EQ(w.scenes().name_at(1), "Broken");

  ASSERT_TRUE(w.load_scene_now(0));
  EXPECT_EQ(w.scene_name(), "Depot");
  Object* depot = w.find("Depot");
  ASSERT_NE(depot, nullptr);
  EXPECT_FLOAT_EQ(depot->get_component<Probe>()->seen_at_create, 0.75f);  // activated
  EXPECT_NE(w.find("Depot/Bay/Seat"), nullptr);

  const std::string broken =
      kFixtures + "/broken.json: /objects/0/components/0/fields/seats: expected an integer, found 2.5";
  // The scene is asked for here and the outcome is looked at after the step. The same Object
  // pointer afterwards shows that Depot was kept, not torn down and built again.
  w.load_scene("Broken");
  w.step();
  EXPECT_EQ(w.scene_name(), "Depot");
  EXPECT_EQ(w.find("Depot"), depot);
  EXPECT_EQ(w.last_load_error(), broken);

  // The same on the background loader's thread, and a good scene after it.
  auto op = w.load_scene_async("Broken");
  // The world has to be stepped while waiting. The loop gives up after 5000 turns of at least 1 ms
  // each, so a load that never ends fails the ASSERT below instead of hanging the test.
  for (int i = 0; i < 5000 && !op->done(); ++i) {
    w.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(op->done());
  EXPECT_EQ(op->error(), broken);
  EXPECT_EQ(w.find("Depot"), depot);

  auto again = w.load_scene_async("Depot");
  for (int i = 0; i < 5000 && !again->done(); ++i) {
    w.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(again->done());
  EXPECT_EQ(again->error(), "");
  // Depot is looked up again instead of using the old pointer, as this load succeeded and brought
  // a new scene.
  ASSERT_NE(w.find("Depot"), nullptr);
  EXPECT_FLOAT_EQ(w.find("Depot")->get_component<Probe>()->seen_at_create, 0.75f);
}

TEST_F(BuildOrder, BadBuildOrdersAreRefusedAndLeaveTheCatalogAlone) {
  fs::path dir = fs::temp_directory_path() / ("busline-build-order-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "menu.json") << R"({ "objects": [] })";
  const std::string file = (dir / "build.json").generic_string();
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  // The syntax error's column is the last character of the token that was not expected: "file"
  // with its quotes fills columns 32 to 37. In the last two rows the first entry is good, so an
  // empty catalog there shows that nothing is added before the whole list has passed.
  const Case cases[] = {
      {"syntax error", "{ \"scenes\": [ { \"name\": \"Menu\" \"file\": \"menu.json\" } ] }",
       file + ":1:37: syntax error: unexpected string literal; expected '}'"},
      {"unknown key", R"({ "scenes": [ { "name": "Menu", "file": "menu.json", "fiel": "x" } ] })",
       file + ": /scenes/0/fiel: unknown key \"fiel\""},
      {"no file", R"({ "scenes": [ { "name": "Menu" } ] })",
       file + ": /scenes/0/file: expected a string, found nothing"},
      {"missing scene file",
       R"({ "scenes": [ { "name": "Menu", "file": "menu.json" }, { "name": "Shop", "file": "shop.json" } ] })",
       file + ": /scenes/1/file: cannot read \"shop.json\""},
      {"a name twice",
       R"({ "scenes": [ { "name": "Menu", "file": "menu.json" }, { "name": "Menu", "file": "menu.json" } ] })",
       file + ": /scenes/1/name: scene \"Menu\" is listed twice"},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(dir / "build.json") << c.text;
    SceneCatalog catalog;
    Result<void> order = load_build_order(dir / "build.json", catalog);
    EXPECT_EQ(order.ok() ? "" : order.error().message(), c.error) << c.what;
    EXPECT_EQ(catalog.size(), 0u) << c.what;
  }
  SceneCatalog catalog;
  Result<void> none = load_build_order(dir / "nothing.json", catalog);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), (dir / "nothing.json").generic_string() + ": cannot read the file");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bl::test
