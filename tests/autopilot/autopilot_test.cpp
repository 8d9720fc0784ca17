// The autopilot plays the shipped levels to the end, each with time to spare, and the saved keys come out
// as the game's rules say. One test a level, so they spread over the cores.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "app/autopilot_run.h"
#include "app/register_types.h"
#include "autopilot/autopilot.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/store/store.h"
#include "progress/progress.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  int bus;
  int level;
};

class AutopilotPlays : public ::testing::TestWithParam<Case> {};

TEST_P(AutopilotPlays, TheLevelToItsEndWithTimeToSpare) {
  const Case& c = GetParam();
  bl::log::set_echo(false);
  busline::register_all_types();
  const fs::path dir = fs::temp_directory_path() / ("busline-autopilot-" + std::to_string(getpid()) + "-" +
                                                   std::to_string(c.bus) + "-" + std::to_string(c.level));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    bl::Store store = bl::Store::open(dir / "progress.db");
    progress::attach(store);
    bl::World world;
    busline::install_systems(world);
    ASSERT_EQ(bl::load_build_order(fs::path(BUSLINE_ASSETS_DIR) / "build.json", world.scenes()), "");
    autopilot::Autopilot pilot(world);

    std::ostringstream out;
    const auto results = busline::play_levels(world, pilot, {{c.level}, c.bus, {}, {}}, out);
    ASSERT_EQ(results.size(), 1u);
    const busline::LevelResult& r = results.front();
    EXPECT_TRUE(r.completed) << out.str();
    EXPECT_GT(r.time_left, 0) << out.str();
    // Completion pays the time bonus (seconds left × 2) and the level bonus (level × 100).
    EXPECT_EQ(r.cash_after - r.cash_before, r.time_left * 2 + c.level * 100);
    // Choosing the level unlocks up to it; completing it moves on to the next and unlocks that one,
    // except after the last.
    EXPECT_EQ(progress::current_level(), c.level < 10 ? c.level + 1 : 10);
    EXPECT_EQ(progress::unlocked_levels(), c.level < 10 ? c.level + 1 : 10);
    EXPECT_EQ(progress::current_bus(), c.bus);
    progress::detach();
  }
  fs::remove_all(dir);
}

// Every level with bus 1, and three levels with each other bus.
std::vector<Case> cases() {
  std::vector<Case> all;
  for (int level = 1; level <= 10; ++level) all.push_back({1, level});
  const int others[][3] = {{2, 6, 9}, {3, 7, 10}, {4, 8, 1}, {5, 9, 2}, {6, 10, 3}};
  for (int bus = 2; bus <= 6; ++bus)
    for (int level : others[bus - 2]) all.push_back({bus, level});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Buses, AutopilotPlays, ::testing::ValuesIn(cases()), [](const auto& info) {
  return "Bus" + std::to_string(info.param.bus) + "Level" + std::to_string(info.param.level);
});

}  // namespace
