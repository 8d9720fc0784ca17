// The menus' backdrop read on a thread of its own while the window opens: what it shows once taken is what
// a load at once shows, and a file that cannot be read is told once and shows nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "render/meshes.h"
#include "render/scene_visuals.h"

namespace bl::render {
namespace {

namespace fs = std::filesystem;

class Backdrop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    busline::register_all_types();
    log::set_echo(false);
  }
  void SetUp() override {
    dir = fs::temp_directory_path() / ("busline-backdrop-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "city.json") << R"({ "objects": [
      { "name": "Tower", "position": [100, 0, 50], "components": [ { "type": "Shape", "fields": { "size": [4, 20, 4] } } ] },
      { "name": "Kiosk", "position": [104, 0, 48], "components": [ { "type": "Shape", "fields": { "size": [2, 3, 2] } } ] },
      { "name": "Cart", "position": [90, 0, 50], "components": [ { "type": "RigidBody" }, { "type": "Shape" } ] } ] })";
    std::ofstream(dir / "broken.json") << R"({ "objects": [ { "name": 3 } ] })";
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_F(Backdrop, TakenFromAThreadItShowsWhatALoadAtOnceShows) {
  const Vec3 focus{100, 0.5f, 40};
  SceneBackdrop at_once;
  Result<void> loaded = at_once.load(dir / "city.json", focus);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  ASSERT_EQ(at_once.items().size(), 2u);  // the moving cart is no backdrop's

  World world;
  SceneBackdrop& later = world.state<SceneBackdrop>();
  int failures = 0;
  later.take(std::make_unique<SceneBackdrop::Making>(dir / "city.json", focus),
             [&](const Error&) { ++failures; });
  EXPECT_EQ(later.lowered(), at_once.lowered());
  ASSERT_EQ(later.items().size(), at_once.items().size());
  for (std::size_t i = 0; i < later.items().size(); ++i) {
    EXPECT_EQ(later.items()[i].model.m, at_once.items()[i].model.m) << i;
    EXPECT_EQ(later.items()[i].source, nullptr) << i;  // the city's tree is not kept
  }
  EXPECT_EQ(failures, 0);
  // In a world that drives no bus, the backdrop is drawn from the first frame it is asked for.
  Motions motions;
  EXPECT_EQ(collect_scene_visuals(world, motions, 0).items.size(), 1 + at_once.items().size());
}

TEST_F(Backdrop, AFileThatCannotBeReadIsToldOnceAndShowsNothing) {
  for (const char* file : {"broken.json", "missing.json"}) {
    SCOPED_TRACE(file);
    SceneBackdrop backdrop;
    std::vector<std::string> told;
    backdrop.take(std::make_unique<SceneBackdrop::Making>(dir / file, Vec3{}),
                  [&](const Error& e) { told.push_back(e.message()); });
    EXPECT_TRUE(backdrop.items().empty());
    EXPECT_TRUE(backdrop.items().empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(file), std::string::npos) << told[0];
  }
  // One never asked for is waited for when it goes, not left running.
  auto dropped = std::make_unique<SceneBackdrop::Making>(dir / "city.json", Vec3{});
  dropped.reset();
}

// The plain under everything lies below all of the city, its land and the harbour's water too: level
// with the land, the two tie in the depth buffer far off, and the plain's asphalt showed through as a
// dark band at the horizon (and hid the water, whose top lies below the land).
TEST_F(Backdrop, ThePlainLiesUnderEverySolidOfTheCity) {
  World world;
  SceneBackdrop& backdrop = world.state<SceneBackdrop>();
  Result<void> loaded = backdrop.load(BUSLINE_ASSETS_DIR "/city/city.json", {118.25f, 0.17f, 67.5f});
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  Motions motions;
  const SceneVisuals v = collect_scene_visuals(world, motions, 0);
  ASSERT_GT(v.items.size(), 100u);
  const VisualItem& plain = v.items.front();
  ASSERT_EQ(plain.role, VisualRole::Ground);
  const float plain_y = plain.model.transform_point({0, 0, 0}).y;
  for (std::size_t i = 1; i < v.items.size(); ++i) {
    float lowest = 1e9f;
    for (Vec3 p : make_indexed_mesh(v.items[i].mesh).points)
      lowest = std::min(lowest, v.items[i].model.transform_point(p).y);
    EXPECT_GT(lowest, plain_y + 0.05f) << "solid " << i;
  }
}

}  // namespace
}  // namespace bl::render
