// The window end to end: the game's own flow through splash, main menu, showroom, level selection and a
// level, played by a script in a real window (Xvfb, or SDL's offscreen driver when there is no X server),
// with a screenshot of each screen checked for what a player would see.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/game_app.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/script/script_runner.h"
#include "platform/store/store.h"
#include "render/front_end.h"
#include "support/window_shots.h"

namespace {

namespace fs = std::filesystem;
using test_support::load_png;
using test_support::Png;

// Not one flat colour: many distinct colours across the picture.
bool has_content(const Png& p) {
  return test_support::distinct_colours(p) > 12;
}

int difference(std::array<int, 3> a, std::array<int, 3> b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    bl::log::set_echo(false);
    auto probe = bl::render::FrontEnd::open({});
    if (!probe.ok()) GTEST_SKIP() << "no window can be made here: " << probe.error().what;
    dir_ = fs::temp_directory_path() / ("busline-window-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty() && !std::getenv("BUSLINE_KEEP_SCREENSHOTS")) fs::remove_all(dir_);
  }

  int run(const std::string& script, int width, int height) {
    const fs::path file = dir_ / "flow.txt";
    std::ofstream(file) << script;
    busline::AppOptions o;
    o.data_dir = dir_ / "data";
    o.assets_dir = BUSLINE_ASSETS_DIR;
    o.ads_config = o.assets_dir / "ads.json";
    o.script = file;
    o.window_width = width;
    o.window_height = height;
    return busline::run_game(o);
  }
  std::string shot(const char* name) const { return "screenshot " + (dir_ / name).string() + "\n"; }

  fs::path dir_;
};

TEST_F(WindowTest, EachScreenOfTheFlowIsDrawnWithItsWidgets) {
  std::string script =
      "prefs clear\nscene Splash\nframes 2\n" + shot("splash.png") +
      "press /SplashCanvas/GDPRDialog/AgreeBtn\nuntil scene \"MainMenu\" 5\nframes 2\n" + shot("menu.png") +
      "until ad-shown audience banner true 3\n" + shot("banner.png") +
      "press @MainMenuUIManager.onClikStartBtn\nframes 2\nads close\nframes 2\n" + shot("showroom.png") +
      "press @VehicleManager.vehicleSelectClick\nframes 2\n" + shot("levels.png") +
      "press @LevelSelectionManager.onClickLevelBtn:1\nuntil scene \"GamePlay\" 10\nframes 2\n"
      "ads close\npress @GamePlayUIManager.OnClickOkObjectiveBtn\ndrive 1 0\nseconds 1\n" +
      shot("level.png");
  ASSERT_EQ(run(script, 1280, 720), 0);

  struct Check {
    const char* file;
    int wx, wy;  // inside a known widget
    int bx, by;  // its background
  };
  // Points from the scenes' layouts at 1280 x 720: the Agree button, Start, Select, level 1's button and
  // the pause button against the sky.
  const Check checks[] = {{"splash.png", 470, 465, 40, 40},
                          {"menu.png", 640, 280, 300, 420},
                          {"showroom.png", 1010, 640, 640, 150},
                          {"levels.png", 240, 330, 640, 660},
                          {"level.png", 1220, 130, 640, 150}};
  for (const Check& c : checks) {
    SCOPED_TRACE(c.file);
    Png p = load_png(dir_ / c.file);
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);
    EXPECT_TRUE(has_content(p));
    EXPECT_GT(difference(p.at(c.wx, c.wy), p.at(c.bx, c.by)), 60);
  }

  // The menu's banner, once its network has one on screen: a light strip across the bottom, where the
  // splash scene's settings put it, over the menu.
  Png splash = load_png(dir_ / "splash.png"), banner = load_png(dir_ / "banner.png");
  ASSERT_EQ(banner.w, 1280);
  auto light = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
  EXPECT_TRUE(light(banner.at(640, 695)));
  EXPECT_FALSE(light(banner.at(640, 640)));
  EXPECT_FALSE(light(splash.at(640, 695)));
  // The level's minimap in the top-left corner, framed in white, under the level number.
  Png level = load_png(dir_ / "level.png");
  EXPECT_TRUE(light(level.at(21, 180)));
  EXPECT_TRUE(light(level.at(115, 85)));
  EXPECT_GT(difference(level.at(115, 150), level.at(21, 180)), 60);
}

// The minimap's still city is a picture of four texels a metre or fewer, and a street's centre line is
// 15 cm: drawn once, it fell between the texels' centres on some streets. At the start of level 10 the
// map shows the avenue ahead, running up, and a cross street, running across: both keep their line.
TEST_F(WindowTest, TheMinimapKeepsTheCentreLinesOfStreetsEachWay) {
  const std::string script =
      "prefs clear\nscene Splash\nframes 2\npress /SplashCanvas/GDPRDialog/AgreeBtn\n"
      "until scene \"MainMenu\" 5\nprefs set CurrentLevelNo int 10\nscene GamePlay\nframes 2\n"
      "press @GamePlayUIManager.OnClickOkObjectiveBtn\nframes 2\n" +
      shot("map.png");
  ASSERT_EQ(run(script, 1280, 720), 0);
  Png p = load_png(dir_ / "map.png");
  ASSERT_EQ(p.w, 1280);
  // The map's box inside its white frame (190 layout pixels square at 20, 84).
  const int x0 = 24, y0 = 88, x1 = 206, y1 = 270;
  auto yellow = [](std::array<int, 3> c) {
    return c[0] > 150 && c[1] > 110 && c[2] < 110 && c[0] - c[2] > 80;
  };
  int best_row = 0, best_column = 0;
  for (int y = y0; y < y1; ++y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += yellow(p.at(x, y)) ? 1 : 0;
    best_row = std::max(best_row, n);
  }
  for (int x = x0; x < x1; ++x) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += yellow(p.at(x, y)) ? 1 : 0;
    best_column = std::max(best_column, n);
  }
  EXPECT_GT(best_row, 30) << "no centre line across the map";
  EXPECT_GT(best_column, 30) << "no centre line up the map";
}

TEST_F(WindowTest, AFourByThreeWindowKeepsTheMenuReadable) {
  std::string script = "prefs clear\nscene MainMenu\nframes 2\n" + shot("menu43.png") +
                       "press @MainMenuUIManager.onClikStartBtn\nframes 2\n" + shot("showroom43.png") +
                       "press @VehicleManager.vehicleSelectClick\nframes 2\n" + shot("levels43.png");
  ASSERT_EQ(run(script, 960, 720), 0);
  Png p = load_png(dir_ / "menu43.png");
  ASSERT_EQ(p.w, 960);
  EXPECT_TRUE(has_content(p));
  // The centred Start button moves with the narrower screen.
  EXPECT_GT(difference(p.at(480, 280), p.at(150, 420)), 60);
  // The showroom and the level selection shrink to the width rather than losing their sides: the Back
  // button, at the far left of the layout, is in the top-left corner.
  for (const char* file : {"showroom43.png", "levels43.png"}) {
    SCOPED_TRACE(file);
    Png q = load_png(dir_ / file);
    ASSERT_EQ(q.w, 960);
    EXPECT_GT(difference(q.at(24, 37), q.at(24, 150)), 60);
  }
}

// The menu's first frames show over the sky alone, so its first picture does not wait for the city's first
// drawing; the city and the showroom's bus come in behind the same widgets within a second.
TEST_F(WindowTest, TheMenuFirstShowsOverTheSkyAndTheCityComesInBehindIt) {
  const std::string script =
      "prefs clear\nscene MainMenu\n" + shot("first.png") + "seconds 1\n" + shot("later.png");
  ASSERT_EQ(run(script, 1280, 720), 0);
  const Png first = load_png(dir_ / "first.png"), later = load_png(dir_ / "later.png");
  ASSERT_EQ(first.w, 1280);
  ASSERT_EQ(later.w, 1280);
  // Away from the widgets: a tree, the grass, the bus, the park's foot; the sky at the top.
  const int points[][2] = {{250, 380}, {1000, 400}, {640, 650}, {100, 300}};
  const std::array<int, 3> sky = first.at(300, 30);
  int city = 0;
  for (const auto& p : points) {
    EXPECT_LT(difference(first.at(p[0], p[1]), sky), 30) << p[0] << ", " << p[1];
    if (difference(later.at(p[0], p[1]), sky) > 30) ++city;
  }
  EXPECT_GE(city, 3);
  EXPECT_TRUE(has_content(later));
  // The Start button, the same in both.
  EXPECT_LT(difference(first.at(520, 300), later.at(520, 300)), 10);
}

TEST(Screenshot, AHeadlessRunSaysThereIsNoWindow) {
  bl::log::set_echo(false);
  bl::render::register_render_commands();
  bl::World world;
  bl::Store store = bl::Store::open_in_memory();
  std::ostringstream out, err;
  EXPECT_EQ(bl::script::run_script(world, store, "screenshot x.png\n", "s.txt", out, err), 1);
  EXPECT_NE(err.str().find("s.txt:1: screenshot needs a window, and this run is headless"), std::string::npos)
      << err.str();
}

}  // namespace
