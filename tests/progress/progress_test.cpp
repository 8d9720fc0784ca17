/*
 * Checks how the progress functions read and change cash, levels, buses and settings kept as keys
 * in a store. The functions take no store argument, so the fixture attaches them to an in-memory
 * one first; a test then sets raw keys, calls a function, and compares both its result and the
 * keys it left. Two tests attach a store on disk instead, to look at what reaches the file and how
 * many commits it takes. The last test uses no fixture, since it needs the functions detached.
 */
#include "progress/progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/service_scope.h"
#include "platform/store/store.h"
#include "platform/store/store_test_support.h"

namespace {

using bl::LogLevel;
using bl::Store;
using bl::test::LogCapture;
using bl::test::TempDir;

// Tests read and write the raw keys: the names are what must not drift.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bl::log::set_echo(false);
    progress::attach(services, store);
  }

  // Each init writes only what is missing, so this can also run over a store that already holds a
  // player's keys.
  void init_all() {
    progress::init_ads_first_run();
    progress::init_menu_sound_first_run();
    progress::init_quality_first_run();
    progress::init_level_selection_first_run();
    progress::init_showroom_first_run();
  }

  // Declared before the scope because members are destroyed in reverse order: the attachment ends
  // while the store still exists.
  Store store = Store::open_in_memory();
  bl::ServiceScope services;
};

using ProgressFirstRun = ProgressTest;
using ProgressLevels = ProgressTest;
using ProgressBuses = ProgressTest;
using ProgressSettings = ProgressTest;

TEST_F(ProgressFirstRun, FreshInstallGetsEveryDefault) {
  // Returns true when it wrote the default. It runs before init_all, whose own call then finds the
  // key in place and must leave it alone.
  EXPECT_TRUE(progress::init_quality_first_run());
  init_all();

  EXPECT_EQ(store.get_int("GDPRPolicy"), -1);
  EXPECT_EQ(store.get_string("Music"), "On");
  EXPECT_EQ(store.get_float("soundSlider"), 1.0f);
  EXPECT_EQ(store.get_int("Quality"), 0);
  for (int bus = 2; bus <= 6; ++bus) EXPECT_EQ(store.get_string("Bus" + std::to_string(bus)), "Lock") << bus;
  // Bus 1 is free and bus 7 does not exist, so neither gets a lock key.
  EXPECT_FALSE(store.has_key("Bus1"));
  EXPECT_FALSE(store.has_key("Bus7"));
  EXPECT_EQ(store.get_int("LevelNo"), 1);
  // The key is checked as well as the value, so that a 0 given for an absent key could not pass
  // for a written default.
  EXPECT_TRUE(store.has_key("Cash"));
  EXPECT_EQ(store.get_int("Cash"), 0);
  EXPECT_EQ(store.get_int("CurrentLevelNo"), 1);
  EXPECT_FALSE(store.has_key("CurrentBus"));

  // With no "CurrentBus" key, the reader falls back to bus 1.
  EXPECT_EQ(progress::current_bus(), 1);
  EXPECT_TRUE(progress::bus_unlocked(1));
  EXPECT_FALSE(progress::bus_unlocked(2));
  EXPECT_TRUE(progress::music_on());
  EXPECT_FALSE(progress::quality_is_high());
  EXPECT_EQ(progress::npa(), "1");
}

TEST_F(ProgressFirstRun, InitsKeepWhatIsThere) {
  // A returning player, with a couple of keys missing: only those get defaults, and the markers
  // (Bus2, LevelNo) keep their groups as they are.
  store.set_int("GDPRPolicy", 1);
  store.set_string("Music", "Off");
  store.set_int("Quality", 1);
  store.set_string("Bus2", "Unlock");
  store.set_int("LevelNo", 7);

  EXPECT_FALSE(progress::init_quality_first_run());
  init_all();

  EXPECT_EQ(store.get_int("GDPRPolicy"), 1);
  EXPECT_EQ(store.get_string("Music"), "Off");
  // "Music" was already there, yet the slider still gets its default: these two are filled one by
  // one, not as a group behind a marker.
  EXPECT_EQ(store.get_float("soundSlider"), 1.0f);
  EXPECT_EQ(store.get_int("Quality"), 1);
  EXPECT_EQ(store.get_string("Bus2"), "Unlock");
  EXPECT_FALSE(store.has_key("Bus3"));
  EXPECT_EQ(store.get_int("LevelNo"), 7);
  EXPECT_FALSE(store.has_key("Cash"));
  EXPECT_FALSE(store.has_key("CurrentLevelNo"));
}

// The inner block ends the attachment and closes the store before the file is opened again, so the
// values checked afterwards come from the disk and not from the first store's memory.
TEST_F(ProgressFirstRun, ProgressIsSavedToTheFile) {
  TempDir dir;
  const auto file = dir / "progress.db";
  {
    Store on_disk = Store::open(file);
    bl::ServiceScope on_disk_attached;
    progress::attach(on_disk_attached, on_disk);
    init_all();
    // The write-ahead log sits beside the database under the same name plus "-wal"; it is empty
    // once a flush has moved its contents into the database.
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(file) += "-wal"), 0u)
        << "the showroom's first run flushes";
    on_disk.set_int("Cash", 2000);
    progress::complete_level(10.0f);
    EXPECT_TRUE(progress::buy_bus(2));
    progress::choose_bus(2);
  }
  Store reopened = Store::open(file);
  bl::ServiceScope reopened_attached;
  progress::attach(reopened_attached, reopened);
  // Starting from 2000, level 1 pays 100, its 10 seconds left pay 20, and bus 2 costs 1000, which
  // leaves 1120.
  EXPECT_EQ(progress::cash(), 2000 + 100 + 20 - 1000);
  EXPECT_EQ(progress::current_level(), 2);
  EXPECT_EQ(progress::unlocked_levels(), 2);
  EXPECT_TRUE(progress::bus_unlocked(2));
  EXPECT_EQ(progress::current_bus(), 2);
  EXPECT_EQ(progress::music(), "On");
}

TEST_F(ProgressLevels, CompleteLevelCreditsAndAdvances) {
  // The first three numbers are stored before the call; the last two are what the level keys must
  // hold after it.
  struct Case {
    const char* what;
    int level, unlocked, cash;
    float seconds_left;
    progress::LevelResult expected;
    int level_after, unlocked_after;
  };
  // The level bonus is 100 times the level and the time bonus 2 per second left. Level 3 with 95
  // seconds and 400 cash gives 300 + 190 + 400 = 890. Doubling comes before truncation: 12.7
  // seconds make 25.4 and so 25, where cutting the seconds first would give 24. A replay moves the
  // current level on but never lowers the unlocked one, and level 10 has no next level to move to.
  const Case cases[] = {
      {"newest level", 3, 3, 400, 95.0f, {300, 190, 890, true}, 4, 4},
      {"replayed level", 2, 5, 400, 30.0f, {200, 60, 660, true}, 3, 5},
      {"replayed up to the newest", 4, 5, 0, 1.0f, {400, 2, 402, true}, 5, 5},
      {"last level", 10, 10, 1000, 10.0f, {1000, 20, 2020, false}, 10, 10},
      {"half second", 1, 1, 0, 12.5f, {100, 25, 125, true}, 2, 2},
      {"bonus truncated", 4, 4, 50, 12.7f, {400, 25, 475, true}, 5, 5},
      {"bonus under one", 4, 4, 50, 0.3f, {400, 0, 450, true}, 5, 5},
      {"no time left", 9, 9, 7, 0.0f, {900, 0, 907, true}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three keys are set again for each case, because the previous call has changed them.
    store.set_int("CurrentLevelNo", c.level);
    store.set_int("LevelNo", c.unlocked);
    store.set_int("Cash", c.cash);

    const progress::LevelResult r = progress::complete_level(c.seconds_left);
    EXPECT_EQ(r.level_bonus, c.expected.level_bonus);
    EXPECT_EQ(r.time_bonus, c.expected.time_bonus);
    EXPECT_EQ(r.cash_after, c.expected.cash_after);
    EXPECT_EQ(r.advanced, c.expected.advanced);
    EXPECT_EQ(store.get_int("Cash"), c.expected.cash_after);
    EXPECT_EQ(store.get_int("CurrentLevelNo"), c.level_after);
    EXPECT_EQ(store.get_int("LevelNo"), c.unlocked_after);
  }
}

// Each commit appends to the WAL; one transaction over one page appends one frame, as one write does.
TEST_F(ProgressLevels, LevelAndPurchaseAreCommittedAsOne) {
  TempDir dir;
  const auto file = dir / "progress.db";
  Store on_disk = Store::open(file);
  bl::ServiceScope on_disk_attached;
  progress::attach(on_disk_attached, on_disk);
  progress::init_level_selection_first_run();
  on_disk.set_int("Cash", 5000);
  on_disk.set_string("Bus3", "Lock");
  on_disk.flush();
  on_disk.set_int("Cash", 4999);  // the first commit after a flush also writes the WAL's header
  const auto wal = std::filesystem::path(file) += "-wal";
  // Runs the change and returns how many bytes the log file grew by. The sizes are unsigned, so
  // the log must not shrink in between.
  const auto grown_by = [&](auto&& change) {
    const auto before = std::filesystem::file_size(wal);
    change();
    return std::filesystem::file_size(wal) - before;
  };

  // The yardstick for the checks below. It must be above zero, or changes that wrote nothing at
  // all would compare equal to it.
  const auto one_write = grown_by([&] { on_disk.set_int("Cash", 5001); });
  ASSERT_GT(one_write, 0u);
  // Finishing level 1 changes cash, current level and unlocked level. Three separate commits would
  // grow the log by more than one write does. Cash becomes 5001 + 100 + 40 = 5141, enough for bus
  // 3 at 2000 in the next check.
  EXPECT_EQ(grown_by([] { progress::complete_level(20.0f); }), one_write);
  EXPECT_EQ(grown_by([] { EXPECT_TRUE(progress::buy_bus(3)); }), one_write);
  // Level 5 is above the unlocked level 2, so this call has two keys to change, again in one
  // commit.
  EXPECT_EQ(grown_by([] { progress::choose_level(5); }), one_write);
}

TEST_F(ProgressLevels, ChooseLevelUnlocksUpToIt) {
  struct Case {
    int unlocked, chosen;
    int current_after, unlocked_after;
  };
  // Choosing 2 with 3 unlocked leaves 3 unlocked; choosing 7 raises the unlocked level to 7 along
  // with the current one.
  const Case cases[] = {{3, 2, 2, 3}, {3, 3, 3, 3}, {3, 7, 7, 7}, {1, 10, 10, 10}};
  for (const Case& c : cases) {
    store.set_int("CurrentLevelNo", 1);
    store.set_int("LevelNo", c.unlocked);
    progress::choose_level(c.chosen);
    EXPECT_EQ(store.get_int("CurrentLevelNo"), c.current_after) << c.chosen;
    EXPECT_EQ(store.get_int("LevelNo"), c.unlocked_after) << c.chosen;
  }

  LogCapture log;
  // The numbers just outside 1 to 10 are refused with a warning each, and the 10 chosen by the
  // last case stays.
  for (int bad : {0, 11}) progress::choose_level(bad);
  EXPECT_EQ(store.get_int("CurrentLevelNo"), 10);
  EXPECT_EQ(log.of(LogLevel::Warning).size(), 2u);
}

// A value out of range reads as the nearest in range, so that nothing computed from it takes progress
// backwards; a bus out of range that the player has not bought reads as bus 1.
TEST_F(ProgressLevels, OutOfRangeNumbersReadAsTheNearestWithOneWarning) {
  struct Case {
    const char* key;
    int stored;
    int (*reader)();
    int expected;
    bool bus6_bought = false;
  };
  // For the same key, 7 reads as 1 because bus 6 is locked, while 8 reads as 6 once bus 6 is
  // bought.
  const Case cases[] = {
      {"CurrentBus", 0, progress::current_bus, 1},         {"CurrentBus", 7, progress::current_bus, 1},
      {"CurrentBus", 8, progress::current_bus, 6, true},   {"CurrentBus", -3, progress::current_bus, 1},
      {"CurrentLevelNo", 11, progress::current_level, 10}, {"CurrentLevelNo", 0, progress::current_level, 1},
      {"LevelNo", 0, progress::unlocked_levels, 1},        {"LevelNo", 99, progress::unlocked_levels, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    store.set_string("Bus6", c.bus6_bought ? "Unlock" : "Lock");
    store.set_int(c.key, c.stored);
    // A new capture for each case, so warnings are counted per stored value: a different bad value
    // under the same key must warn again.
    LogCapture log;
    EXPECT_EQ(c.reader(), c.expected);
    // The second read must give the same answer without adding a second warning.
    EXPECT_EQ(c.reader(), c.expected);
    const auto warnings = log.of(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find(c.key), std::string::npos) << warnings[0].message;
    EXPECT_NE(warnings[0].message.find("using " + std::to_string(c.expected)), std::string::npos)
        << warnings[0].message;
    EXPECT_EQ(store.get_int(c.key), c.stored) << "reading must not repair the stored value";
  }
  store.set_string("Bus6", "Lock");

  LogCapture log;
  // Bus 6 is locked again here, yet 6 is in range and is returned as stored: the lock matters only
  // when the number is out of range.
  store.set_int("CurrentBus", 6);
  store.set_int("LevelNo", 10);
  EXPECT_EQ(progress::current_bus(), 6);
  EXPECT_EQ(progress::unlocked_levels(), 10);
  EXPECT_EQ(progress::current_level(), 1) << "absent";
  EXPECT_TRUE(log.all().empty());

  // A level completed with "LevelNo" out of range above leaves it where it is, rather than at 2.
  store.set_int("LevelNo", 99);
  store.set_int("CurrentLevelNo", 1);
  progress::complete_level(100);
  EXPECT_EQ(store.get_int("LevelNo"), 99);
  EXPECT_EQ(store.get_int("CurrentLevelNo"), 2);
}

TEST_F(ProgressBuses, BuyBusPaysOnlyWhenCashCovers) {
  struct Case {
    const char* what;
    int bus, cash;
    const char* state_before;  // nullptr: no key
    bool bought;
    int cash_after;
  };
  // Bus n costs 1000 * (n - 1), so bus 6 needs exactly 5000 and 4999 is refused. Bus 3 bought with
  // 10000 leaves 8000.
  const Case cases[] = {
      {"exact price of the dearest", 6, 5000, "Lock", true, 0},
      {"one short", 6, 4999, "Lock", false, 4999},
      {"cheapest", 2, 1000, "Lock", true, 0},
      {"change left", 3, 10000, "Lock", true, 8000},
      {"already owned", 3, 10000, "Unlock", false, 10000},
      {"first bus is free already", 1, 5000, nullptr, false, 5000},
      {"no such bus", 7, 100000, nullptr, false, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, keys from earlier cases would remain, and the cases that expect no key could
    // not be told apart.
    store.clear();
    const std::string key = "Bus" + std::to_string(c.bus);
    if (c.state_before) store.set_string(key, c.state_before);
    store.set_int("Cash", c.cash);

    EXPECT_EQ(progress::buy_bus(c.bus), c.bought);
    EXPECT_EQ(store.get_int("Cash"), c.cash_after);
    if (c.state_before) {
      EXPECT_EQ(store.get_string(key), c.bought ? "Unlock" : c.state_before);
    } else {
      // A refused purchase must not create a lock key either.
      EXPECT_FALSE(store.has_key(key));
    }
  }
}

TEST_F(ProgressBuses, PricesAndChoice) {
  for (int bus = 1; bus <= 6; ++bus) EXPECT_EQ(progress::bus_price(bus), 1000 * (bus - 1)) << bus;

  // There is no "Bus4" key here: choose_bus checks the number's range, not whether the bus was
  // bought.
  progress::choose_bus(4);
  EXPECT_EQ(store.get_int("CurrentBus"), 4);
  LogCapture log;
  progress::choose_bus(7);
  EXPECT_EQ(store.get_int("CurrentBus"), 4);
  EXPECT_EQ(log.of(LogLevel::Warning).size(), 1u);

  store.set_string("Bus5", "unlock");
  EXPECT_FALSE(progress::bus_unlocked(5)) << "only the exact word unlocks";
  // The lock state is the stored text as it is, not a tidied form of it.
  EXPECT_EQ(progress::bus_lock_state(5), "unlock");
}

TEST_F(ProgressSettings, MusicIsOnOnlyForExactlyOn) {
  struct Case {
    const char* stored;  // nullptr: no key
    bool on;
    const char* after_toggle;
  };
  // The toggle returns the new state. Anything other than "On" counts as off, so toggling it
  // writes "On", even when the key was absent.
  const Case cases[] = {{"On", true, "Off"},
                        {"Off", false, "On"},
                        {"on", false, "On"},
                        {"", false, "On"},
                        {nullptr, false, "On"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    store.clear();
    if (c.stored) store.set_string("Music", c.stored);
    EXPECT_EQ(progress::music_on(), c.on);
    EXPECT_EQ(progress::toggle_music(), !c.on);
    EXPECT_EQ(store.get_string("Music"), c.after_toggle);
  }
}

TEST_F(ProgressSettings, NpaIsZeroOnlyWhenAgreed) {
  struct Case {
    std::optional<int> policy;
    const char* npa;
  };
  // Only a stored 1 gives "0"; no key, no answer yet (-1), a refusal (0) and an unknown 2 all give
  // "1".
  const Case cases[] = {{std::nullopt, "1"}, {-1, "1"}, {0, "1"}, {1, "0"}, {2, "1"}};
  for (const Case& c : cases) {
    store.clear();
    if (c.policy) store.set_int("GDPRPolicy", *c.policy);
    EXPECT_EQ(progress::npa(), c.npa) << c.policy.value_or(-99);
  }

  progress::set_gdpr(true);
  EXPECT_EQ(store.get_int("GDPRPolicy"), 1);
  progress::set_gdpr(false);
  EXPECT_EQ(store.get_int("GDPRPolicy"), 0);
  // A refusal is an answer too, so the policy counts as present after set_gdpr(false).
  EXPECT_TRUE(progress::has_gdpr_policy());
}

TEST_F(ProgressSettings, QualityAndVolume) {
  // Saving turns every nonzero entry tried here into 1, while reading below also accepts an
  // unnormalised 5 as high.
  const std::pair<int, int> saved[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}};
  for (const auto& [entry, stored] : saved) {
    progress::save_quality(entry);
    EXPECT_EQ(store.get_int("Quality"), stored) << entry;
  }
  for (const auto& [stored, high] : {std::pair{0, false}, {1, true}, {5, true}}) {
    store.set_int("Quality", stored);
    EXPECT_EQ(progress::quality_is_high(), high) << stored;
  }

  progress::set_sound_slider(0.35f);
  // Compared exactly on purpose: the float must come back from the store unchanged.
  EXPECT_EQ(store.get_float("soundSlider"), 0.35f);
  EXPECT_EQ(progress::sound_slider(), 0.35f);
}

// Two different choices are read back, which a fixed fallback value could not satisfy. The scratch
// store is not reported by store(), and the error is logged once, not on each call.
TEST(ProgressUnattached, WorksOnAScratchStoreAndSaysSo) {
  bl::log::set_echo(false);
  progress::detach();
  LogCapture log;
  progress::choose_bus(3);
  EXPECT_EQ(progress::current_bus(), 3);
  progress::choose_bus(4);
  EXPECT_EQ(progress::current_bus(), 4);
  EXPECT_EQ(progress::store(), nullptr);
  EXPECT_EQ(log.of(LogLevel::Error).size(), 1u);
}

}  // namespace
