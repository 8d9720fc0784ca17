// Best times and stars in the store, and the replays folder kept to its size.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/text.h"
#include "replay/best_runs.h"
#include "replay/replay_components.h"
#include "replay/replay_file.h"

namespace replay {
namespace {

TEST(Stars, FromTheLevelsThresholds) {
  struct Case {
    int time_left, stars;
  };
  // Two stars from 100 s left, three from 130 s.
  for (const Case c : {Case{0, 1}, Case{99, 1}, Case{100, 2}, Case{129, 2}, Case{130, 3}, Case{500, 3}})
    EXPECT_EQ(stars_for(c.time_left, 100, 130), c.stars) << c.time_left;
}

// The completion panel's row: with "New best!" the stars and the label move left together, so the two are
// centred as one row; without it the stars are back where the scene put them, however often it is shown.
TEST(Stars, TheRowWithNewBestIsCentredAsOneAndComesBackWithout) {
  bl::World world;
  bl::Object& row = world.create_object("Stars");
  row.add_component<bl::Text>();
  auto& stars_at = row.add_component<bl::RectLayout>();
  stars_at.offsetMin = {-160, -345, 0}, stars_at.offsetMax = {160, -275, 0};
  bl::Object& label = world.create_object("NewBest");
  auto& label_at = label.add_component<bl::RectLayout>();
  label_at.offsetMin = {100, -340, 0}, label_at.offsetMax = {400, -280, 0};
  auto& shown = row.add_component<replay::RunStars>();
  shown.newBest = label.handle();
  for (int round = 0; round < 2; ++round) {
    shown.show(3, true);
    EXPECT_TRUE(label.active_self());
    EXPECT_EQ(row.get_component<bl::Text>()->text, replay::star_text(3));
    EXPECT_FLOAT_EQ(stars_at.offsetMin.x, -160 - replay::kNewBestShift);
    EXPECT_FLOAT_EQ(stars_at.offsetMax.x, 160 - replay::kNewBestShift);
    EXPECT_FLOAT_EQ(label_at.offsetMin.x, 100 - replay::kNewBestShift);
    EXPECT_FLOAT_EQ(stars_at.offsetMin.y, -345);  // the row stays on its line
    shown.show(2, false);
    EXPECT_FALSE(label.active_self());
    EXPECT_FLOAT_EQ(stars_at.offsetMin.x, -160);
    EXPECT_FLOAT_EQ(label_at.offsetMax.x, 400);
  }
}

TEST(BestRuns, OnlyMoreTimeLeftIsANewBestAndStarsOnlyGoUp) {
  bl::Store store = bl::Store::open_in_memory();
  EXPECT_FALSE(best_run(store, 3));
  EXPECT_EQ(level_stars(store, 3), 0);
  EXPECT_TRUE(note_completed(store, 3, 1, 100, 2, "a"));
  EXPECT_FALSE(note_completed(store, 3, 1, 100, 2, "b"));  // a tie keeps the first
  EXPECT_FALSE(note_completed(store, 3, 1, 90, 1, "c"));
  EXPECT_TRUE(note_completed(store, 3, 2, 150, 3, "d"));  // another bus has its own best
  EXPECT_TRUE(note_completed(store, 3, 1, 120, 2, "e"));
  EXPECT_EQ(best_run(store, 3, 1)->file, "e");
  EXPECT_EQ(best_run(store, 3, 1)->time_left, 120);
  EXPECT_EQ(best_run(store, 3)->bus, 2);
  EXPECT_EQ(level_stars(store, 3), 3);
  note_completed(store, 3, 1, 130, 1, "f");
  EXPECT_EQ(level_stars(store, 3), 3);
  EXPECT_EQ(level_stars(store, 4), 0);
}

TEST(ReplaysFolder, KeepsTheNewestAndEveryBestRun) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("busline-replays-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  bl::Store store = bl::Store::open_in_memory();
  Replay run;
  run.recorded_at = "2025-03-01 17:04:55";
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    run.level = i % 2 + 1;
    const std::filesystem::path p = new_replay_path(folder, run);
    std::ofstream(p) << "x";
    // Files of one second are told apart by their writing time.
    std::filesystem::last_write_time(p,
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(i));
    names.push_back(p.filename().string());
  }
  EXPECT_EQ(names[0], "20250301-170455-level01-bus1.blreplay");
  EXPECT_EQ(names[2], "20250301-170455-level01-bus1-2.blreplay");
  std::ofstream(folder / "notes.txt") << "not a replay";
  note_completed(store, 1, 1, 10, 1, names[0]);  // the oldest is the best
  prune(folder, store, 3);
  std::set<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(folder)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{names[0], names[5], names[6], names[7], "notes.txt"}));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace replay
