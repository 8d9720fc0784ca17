// Levels the autopilot completed replay to the same end: from a file in a fresh game, as
// `busline --replay FILE --check` plays them, and in the game that played them, as the end panels'
// Replay button does. One test a case, so they spread over the cores.

#include <gtest/gtest.h>

#include <sstream>

#include "app/autopilot_run.h"
#include "app/replays.h"
#include "autopilot/autopilot.h"
#include "busline/version.h"
#include "content/levels.h"
#include "platform/vehicle/drag_surface.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/replay_components.h"
#include "replay/replay_file.h"
#include "support/shipped_game.h"

namespace {

struct Case {
  int bus;
  std::vector<int> levels;  // played one after another; the last one's run is replayed
};

std::string name_of(const Case& c) {
  std::string n = "Bus" + std::to_string(c.bus);
  for (int level : c.levels) n += "Level" + std::to_string(level);
  return n;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << name_of(c);
}

struct Recorded {
  std::vector<std::uint8_t> file;
  std::string line;  // the autopilot's line for the last level
};

// Played with the world's kerb drag as `kerbs` says.
Recorded record(const Case& c, bool kerbs = bl::kKerbDragByDefault) {
  ShippedGame game("replay-record-" + name_of(c) + (kerbs ? "-kerbs" : ""));
  EXPECT_EQ(game.build_error, "");
  bl::set_kerb_drag(game.world(), kerbs);
  autopilot::Autopilot pilot(game.world());
  replay::Recorder recorder(game.world(), busline::level_watch(), BUSLINE_VERSION);
  recorder.set_driver(replay::Driver::Autopilot);
  std::vector<replay::Replay> runs;
  recorder.set_on_finished([&](replay::Replay r) { runs.push_back(std::move(r)); });
  std::ostringstream out;
  const auto results = busline::play_levels(game.world(), pilot, {c.levels, c.bus, {}, {}}, out);
  EXPECT_TRUE(results.back().completed) << out.str();
  if (c.bus == 1 && c.levels.size() == 1 && kerbs == bl::kKerbDragByDefault) {
    // The stars are set from this very pace: the autopilot earns three, and its time is still the one
    // the level's data was made from.
    const int level = c.levels.front();
    EXPECT_EQ(replay::stars_in_level(game.world(), results.back().time_left), 3);
    const int used = 180 * level - results.back().time_left;
    const int planned = content::level_plans()[static_cast<std::size_t>(level - 1)].autopilot_seconds;
    EXPECT_NEAR(used, planned, planned * 0.05) << "run busline-citygen with the autopilot's new time";
  }
  // The last level's run ends in the frame its panel came up; the others when the next level came in.
  EXPECT_EQ(runs.size(), c.levels.size());
  Recorded r;
  if (runs.empty()) return r;
  r.file = replay::encode(runs.back());
  std::string all = out.str();
  all.pop_back();
  r.line = all.substr(all.rfind('\n') + 1);
  return r;
}

class AutopilotRuns : public ::testing::TestWithParam<Case> {};

TEST_P(AutopilotRuns, ReplayFromTheFileToTheSameEnd) {
  const Case& c = GetParam();
  const Recorded recorded = record(c);
  const bl::Result<replay::Replay> decoded = replay::decode(recorded.file);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();

  ShippedGame game("replay-play-" + name_of(c));
  ASSERT_EQ(game.build_error, "");
  autopilot::Autopilot pilot(game.world());  // there, as in the game, but not driving
  ASSERT_EQ(replay::why_not_playable(game.world(), decoded.value(), BUSLINE_VERSION), "");
  replay::Playback::Options options;
  options.boundary_hook = true;
  replay::Playback playback(game.world(), busline::level_watch(), decoded.value(), options);
  std::string why;
  ASSERT_TRUE(playback.start(true, why)) << why;
  while (!playback.over()) {
    playback.before_frame();
    game.world().step();
  }
  EXPECT_EQ(playback.status(), replay::Playback::Status::Matched) << playback.parting();
  EXPECT_EQ(replay::result_line(decoded.value().level, decoded.value().bus, playback.result()),
            recorded.line);
}

// Every level with bus 1, a level with each other bus, and a level after two others in the same game.
std::vector<Case> cases() {
  std::vector<Case> all;
  for (int level = 1; level <= 10; ++level) all.push_back({1, {level}});
  all.push_back({2, {6}});
  all.push_back({3, {9}});
  all.push_back({4, {2}});
  all.push_back({5, {7}});
  all.push_back({6, {4}});
  all.push_back({1, {1, 2, 3}});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotRuns, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return name_of(info.param); });

// Kerb drag changes how a bus that mounts a pavement drives, so a run replays with the kerbs it was
// recorded with whatever the game's own setting: a run with them on in a game with them off, and a file
// an older game wrote (format 1, which says nothing of kerbs: they were off) in a game with them on. The
// game's setting is its own again afterwards.
TEST(AutopilotRunsWithKerbs, ReplayWithTheKerbsTheyWereRecordedWith) {
  struct KerbCase {
    const char* what;
    bool recorded_with;
    std::uint32_t format;
    bool game_has;
  };
  for (const KerbCase& k : {KerbCase{"recorded with kerbs", true, replay::kFormatVersion, false},
                            KerbCase{"recorded without", false, replay::kFormatVersion, true},
                            KerbCase{"an older game's file", false, 1, true}}) {
    SCOPED_TRACE(k.what);
    const Case c{1, {4}};
    Recorded recorded = record(c, k.recorded_with);
    const bl::Result<replay::Replay> first = replay::decode(recorded.file);
    ASSERT_TRUE(first.ok()) << first.error().message();
    EXPECT_EQ(first.value().kerb_drag, k.recorded_with);
    const bl::Result<replay::Replay> decoded = replay::decode(replay::encode(first.value(), k.format));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message();

    ShippedGame game(std::string("replay-kerbs-") + (k.recorded_with ? "on" : "off") +
                     std::to_string(k.format));
    ASSERT_EQ(game.build_error, "");
    bl::set_kerb_drag(game.world(), k.game_has);
    autopilot::Autopilot pilot(game.world());
    replay::Playback::Options options;
    options.boundary_hook = true;
    replay::Playback playback(game.world(), busline::level_watch(), decoded.value(), options);
    std::string why;
    ASSERT_TRUE(playback.start(true, why)) << why;
    EXPECT_EQ(bl::kerb_drag(game.world()), k.recorded_with);
    while (!playback.over()) {
      playback.before_frame();
      game.world().step();
    }
    EXPECT_EQ(playback.status(), replay::Playback::Status::Matched) << playback.parting();
    EXPECT_EQ(replay::result_line(4, 1, playback.result()), recorded.line);
    EXPECT_EQ(bl::kerb_drag(game.world()), k.game_has);
  }
}

// The Replay button's way: the run just ended plays again in the same game, whose clock has moved on.
TEST(AutopilotRunsInTheGame, ReplayToTheSameEndAndTheGameIsThePlayersAgain) {
  ShippedGame game("replay-in-game");
  ASSERT_EQ(game.build_error, "");
  autopilot::Autopilot pilot(game.world());
  bl::Store& store = *progress::store();
  busline::Replays replays(game.world(), store, {}, replay::Driver::Autopilot);
  std::ostringstream out;
  busline::play_levels(game.world(), pilot, {{1, 4}, 1, {}, {}}, out);
  ASSERT_TRUE(replays.last());
  EXPECT_EQ(replays.last()->level, 4);
  const int cash = progress::cash();
  ASSERT_TRUE(replays.play_last());
  for (int i = 0; i < 200000 && (replays.replaying()); ++i) game.world().step();
  ASSERT_TRUE(replays.playback());
  EXPECT_EQ(replays.playback()->status(), replay::Playback::Status::Matched) << replays.playback()->parting();
  // What the replay earned was its own store's: the player's is as the run left it.
  EXPECT_EQ(progress::store(), &store);
  EXPECT_EQ(progress::cash(), cash);
  EXPECT_EQ(replays.playback()->result().cash_after, cash);
}

}  // namespace
