// The screen tour (tour.txt) played in a real window at one size: every screenshot it asks for is
// written at the window's size and shows a picture, not one flat colour, and the three cameras show
// three different pictures. Skipped where no window can be made.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "platform/core/log.h"
#include "render/front_end.h"
#include "support/window_shots.h"

namespace {

namespace fs = std::filesystem;
using test_support::load_png;
using test_support::Png;

// Share of grid pixels that differ by more than a little between two pictures of one size.
double changed(const Png& a, const Png& b) {
  int n = 0, diff = 0;
  for (int y = 0; y < a.h; y += 5)
    for (int x = 0; x < a.w; x += 5, ++n) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.w) + x) * 3;
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(a.rgb[i + c] - b.rgb[i + c]);
      if (d > 40) ++diff;
    }
  return n ? static_cast<double>(diff) / n : 0;
}

// The shots the tour asks for, in its order: every `screenshot NAME` line.
std::vector<std::string> shots_of(const fs::path& script) {
  std::vector<std::string> names;
  std::ifstream in(script);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string cmd, name;
    if (words >> cmd >> name && cmd == "screenshot") names.push_back(name);
  }
  return names;
}

TEST(Tour, EveryShotIsWrittenAtTheWindowsSizeAndShowsAPicture) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  bl::log::set_echo(false);
  if (auto probe = bl::render::FrontEnd::open({}); !probe.ok())
    GTEST_SKIP() << "no window can be made here: " << probe.error().what;

  const fs::path script = fs::path(BUSLINE_SOURCE_DIR) / "tests/tour/tour.txt";
  const auto names = shots_of(script);
  ASSERT_FALSE(names.empty()) << script;
  for (const char* camera : {"chase.png", "cockpit.png", "topdown.png"})
    ASSERT_NE(std::find(names.begin(), names.end(), camera), names.end()) << camera;

  const fs::path dir = fs::temp_directory_path() / ("busline-tour-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path was = fs::current_path();
  fs::current_path(dir);  // the shots are written relative to it
  busline::AppOptions o;
  o.data_dir = dir / "data";
  o.assets_dir = BUSLINE_ASSETS_DIR;
  o.ads_config = o.assets_dir / "ads.json";
  o.script = script;
  o.window_width = 1280;
  o.window_height = 720;
  const int rc = busline::run_game(o);
  fs::current_path(was);
  ASSERT_EQ(rc, 0) << "the tour stopped early; its last shots may be missing";

  std::map<std::string, Png> pngs;
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    Png p = load_png(dir / name);
    ASSERT_EQ(p.w, 1280) << "not written, or not at the window's size";
    ASSERT_EQ(p.h, 720);
    EXPECT_GT(test_support::distinct_colours(p), 12u) << "one flat colour";
    pngs[name] = std::move(p);
  }
  // The camera command changes the view: the three cameras at one spot show different pictures.
  EXPECT_GT(changed(pngs["chase.png"], pngs["cockpit.png"]), 0.2);
  EXPECT_GT(changed(pngs["chase.png"], pngs["topdown.png"]), 0.2);
  EXPECT_GT(changed(pngs["cockpit.png"], pngs["topdown.png"]), 0.2);
  if (!std::getenv("BUSLINE_KEEP_SCREENSHOTS")) fs::remove_all(dir);
}

}  // namespace
