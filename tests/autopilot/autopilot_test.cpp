// The autopilot plays the shipped levels to the end, each with time to spare, and the saved keys come out
// as the game's rules say. One test a level, so they spread over the cores.

#include <gtest/gtest.h>

#include <sstream>

#include "app/autopilot_run.h"
#include "autopilot/autopilot.h"
#include "progress/progress.h"
#include "support/shipped_game.h"

namespace {

struct Case {
  int bus;
  int level;
};

class AutopilotPlays : public ::testing::TestWithParam<Case> {};

TEST_P(AutopilotPlays, TheLevelToItsEndWithTimeToSpare) {
  const Case& c = GetParam();
  ShippedGame game("autopilot-" + std::to_string(c.bus) + "-" + std::to_string(c.level));
  ASSERT_EQ(game.build_error, "");
  autopilot::Autopilot pilot(game.world());

  std::ostringstream out;
  const auto results = busline::play_levels(game.world(), pilot, {{c.level}, c.bus, {}, {}}, out);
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
