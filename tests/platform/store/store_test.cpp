/*
 * Exercises Store through its public calls: typed reads and writes, change detection, flushing,
 * clearing, transactions and the choice of the default data directory. Persistence is judged by
 * opening the same path a second time, sometimes after the first Store is gone and sometimes
 * beside it. A RawDb on that path looks at the file from outside the Store, which separates what
 * was written from what the Store merely remembers. A LogCapture sees only lines logged after its
 * construction, so where it is declared decides which warnings a test counts.
 */
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/raw_db.h"
#include "platform/store/store_test_support.h"

namespace bl {
namespace {

using test::LogCapture;
using test::RawDb;
using test::TempDir;

uint32_t bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

// Each test gets a fresh fixture and so an empty directory. Stores local to a test body are
// destroyed before the fixture, so they are gone when dir removes the files.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { log::set_echo(false); }
  std::filesystem::path db_path() const { return dir / "progress.db"; }

  TempDir dir;
};

using StoreValues = StoreTest;
using StoreTransaction = StoreTest;

TEST_F(StoreValues, AbsentKeysReadAsZeroWithoutWarning) {
  // Made before the stores, so a warning logged while opening would fail the test as well.
  LogCapture log;
  Store on_disk = Store::open(db_path());
  Store in_memory = Store::open_in_memory();

  EXPECT_TRUE(on_disk.persistent());
  EXPECT_EQ(on_disk.file(), db_path());
  EXPECT_FALSE(in_memory.persistent());
  EXPECT_TRUE(in_memory.file().empty());
  for (const Store* s : {&on_disk, &in_memory}) {
    EXPECT_FALSE(s->has_key("Cash"));
    EXPECT_EQ(s->get_int("Cash"), 0);
    EXPECT_EQ(bits(s->get_float("Cash")), bits(0.0f));
    EXPECT_EQ(s->get_string("Cash"), "");
  }
  EXPECT_TRUE(log.all().empty());
}

TEST_F(StoreValues, EveryTypeSurvivesReopenExactly) {
  // "Cash" and "cash" hold different values: if keys ignored case, the second write would replace
  // the first and "Cash" would read 7 instead of 890.
  const std::vector<std::pair<std::string, int32_t>> ints = {{"Cash", 890},
                                                             {"cash", 7},
                                                             {"Zero", 0},
                                                             {"Negative", -1},
                                                             {"Min", std::numeric_limits<int32_t>::min()},
                                                             {"Max", std::numeric_limits<int32_t>::max()}};
  const std::vector<std::pair<std::string, float>> floats = {
      {"Third", 1.0f / 3.0f},
      {"Tenth", 0.1f},
      {"NegativeZero", -0.0f},
      {"Denormal", std::numeric_limits<float>::denorm_min()},
      {"Largest", std::numeric_limits<float>::max()},
      {"Lowest", std::numeric_limits<float>::lowest()},
      {"Infinity", std::numeric_limits<float>::infinity()},
      {"MinusInfinity", -std::numeric_limits<float>::infinity()}};
  // The split literals end a hex escape before a letter that is itself a hex digit, such as the
  // "a" after \x8C. The length 3 keeps the bytes after the NUL, which a plain C string would lose.
  const std::vector<std::pair<std::string, std::string>> strings = {{"Empty", ""},
                                                                    {"Bus2", "Unlock"},
                                                                    {"Accents",
                                                                     "\xC4\x8C"
                                                                     "as \xE2\x82\xAC"},
                                                                    {"EmbeddedNul", std::string("a\0b", 3)},
                                                                    {"Long", std::string(20000, 'x')},
                                                                    {"\xC3\x9C"
                                                                     "ber key",
                                                                     "non-ASCII key"}};

  {
    // This store lives only in the inner block, so the reads below come from a second one that has
    // to load the file.
    Store s = Store::open(db_path());
    for (const auto& [key, v] : ints) s.set_int(key, v);
    for (const auto& [key, v] : floats) s.set_float(key, v);
    for (const auto& [key, v] : strings) s.set_string(key, v);
    // Kept out of the table because only being NaN is required after the reopen, not the same bit
    // pattern.
    s.set_float("NaN", std::numeric_limits<float>::quiet_NaN());
  }

  Store s = Store::open(db_path());
  for (const auto& [key, v] : ints) {
    EXPECT_TRUE(s.has_key(key)) << key;
    EXPECT_EQ(s.get_int(key), v) << key;
  }
  for (const auto& [key, v] : floats) EXPECT_EQ(bits(s.get_float(key)), bits(v)) << key;
  for (const auto& [key, v] : strings) {
    EXPECT_TRUE(s.has_key(key)) << key;
    EXPECT_EQ(s.get_string(key), v) << key;
  }
  EXPECT_TRUE(std::isnan(s.get_float("NaN")));
  EXPECT_FALSE(s.has_key("CASH"));
}

TEST_F(StoreValues, OnlyChangedValuesAreWritten) {
  Store s = Store::open(db_path());
  s.set_int("Cash", 5);
  s.set_float("Volume", 0.0f);
  s.set_string("Music", "On");
  s.set_float("Nan", std::numeric_limits<float>::quiet_NaN());
  RawDb raw(db_path());

  struct Case {
    const char* what;
    std::function<void()> write;
    bool writes;
  };
  // The order matters, as each row starts from what the rows above left. "other int" stores 6, so
  // the later 6.0f is an equal number and only its type differs. The new key is written with 0,
  // the value an absent key reads as, and must still reach the file. A plain float == would fail
  // two rows: it would rewrite the same NaN and skip -0.0f over 0.0f.
  const Case cases[] = {
      {"same int", [&] { s.set_int("Cash", 5); }, false},
      {"same float", [&] { s.set_float("Volume", 0.0f); }, false},
      {"same string", [&] { s.set_string("Music", "On"); }, false},
      {"same NaN", [&] { s.set_float("Nan", std::numeric_limits<float>::quiet_NaN()); }, false},
      {"other int", [&] { s.set_int("Cash", 6); }, true},
      {"negative zero over zero", [&] { s.set_float("Volume", -0.0f); }, true},
      {"other string", [&] { s.set_string("Music", "Off"); }, true},
      {"equal number of another type", [&] { s.set_float("Cash", 6.0f); }, true},
      {"new key", [&] { s.set_int("LevelNo", 0); }, true},
  };
  for (const Case& c : cases) {
    // Read again for every case, so a write in one row cannot count as a change in the next.
    const long long before = raw.data_version();
    c.write();
    EXPECT_EQ(raw.data_version() != before, c.writes) << c.what;
  }
}

TEST_F(StoreValues, ReadWithAnotherTypeGivesZeroAndWarnsOncePerType) {
  Store s = Store::open(db_path());
  s.set_int("Cash", 5);
  LogCapture log;

  // Three string reads and two float reads make five mismatches but only two warnings, in the
  // order the types were first asked for.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.get_string("Cash"), "");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(bits(s.get_float("Cash")), bits(0.0f));
  EXPECT_EQ(s.get_int("Cash"), 5);
  EXPECT_TRUE(s.has_key("Cash"));

  const auto warnings = log.of(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].message,
            R"(Saved store: "Cash" holds an integer, read as a string; reading "" instead)");
  EXPECT_EQ(warnings[1].message,
            R"(Saved store: "Cash" holds an integer, read as a float; reading 0.0 instead)");

  // A write with another type replaces the type too, on disk as well.
  s.set_string("Cash", "lots");
  EXPECT_EQ(s.get_string("Cash"), "lots");
  EXPECT_EQ(s.get_int("Cash"), 0);
  // The two earlier warnings plus one for reading the new string as an integer; the matching
  // string read adds none.
  EXPECT_EQ(log.of(LogLevel::Warning).size(), 3u);

  Store reopened = Store::open(db_path());
  EXPECT_EQ(reopened.get_string("Cash"), "lots");
}

TEST_F(StoreValues, FlushLeavesEverythingInTheMainFile) {
  Store s = Store::open(db_path());
  s.set_int("Cash", 1234);
  s.flush();

  // Copy the main file alone, as a backup tool that skips the -wal would.
  const auto copy = dir / "copy.db";
  // s is still open, so the value has to be in the main file because of the flush and not because
  // the store was closed.
  std::filesystem::copy_file(db_path(), copy);
  Store from_copy = Store::open(copy);
  EXPECT_EQ(from_copy.get_int("Cash"), 1234);
}

TEST_F(StoreValues, ClearRemovesEveryKey) {
  {
    Store s = Store::open(db_path());
    s.set_int("Cash", 1);
    s.set_float("soundSlider", 0.5f);
    s.set_string("Bus2", "Lock");
    s.clear();
    for (const char* key : {"Cash", "soundSlider", "Bus2"}) EXPECT_FALSE(s.has_key(key)) << key;
    // Written after the clear, to show that the store still takes values and that closing it does
    // not wipe them.
    s.set_int("LevelNo", 2);
  }
  Store s = Store::open(db_path());
  EXPECT_FALSE(s.has_key("Cash"));
  EXPECT_FALSE(s.has_key("Bus2"));
  EXPECT_EQ(s.get_int("LevelNo"), 2);
}

TEST_F(StoreTransaction, CommitsAllWritesTogether) {
  Store s = Store::open(db_path());
  RawDb raw(db_path());
  s.transaction([&] {
    s.set_int("Cash", 890);
    s.set_int("CurrentLevelNo", 4);
    // The store sees its own writes at once; the file holds none of them before the end.
    EXPECT_EQ(s.get_int("Cash"), 890);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM saved_values"), 0);
  });
  // Both rows are visible to the second connection as soon as the transaction returns, with no
  // flush or close.
  EXPECT_EQ(raw.integer("SELECT count(*) FROM saved_values"), 2);

  Store reopened = Store::open(db_path());
  EXPECT_EQ(reopened.get_int("Cash"), 890);
  EXPECT_EQ(reopened.get_int("CurrentLevelNo"), 4);
}

TEST_F(StoreTransaction, ThrowingLeavesStoreAndFileAsBefore) {
  for (const bool on_disk : {true, false}) {
    SCOPED_TRACE(on_disk ? "file" : "in memory");
    std::filesystem::remove(db_path());
    Store s = on_disk ? Store::open(db_path()) : Store::open_in_memory();
    s.set_int("Cash", 400);
    s.set_string("Music", "On");
    // Stays empty on the in-memory pass, which has no file to look at.
    std::optional<RawDb> raw;
    if (on_disk) raw.emplace(db_path());
    const long long version = raw ? raw->data_version() : 0;

    // The three writes cover a changed value, a changed type and a new key. Undoing "Music" must
    // bring back the string type too, or get_string would read "".
    EXPECT_THROW(s.transaction([&] {
      s.set_int("Cash", 890);
      s.set_float("Music", 1.0f);
      s.set_int("LevelNo", 4);
      throw std::runtime_error("crash in the middle");
    }),
                 std::runtime_error);

    EXPECT_EQ(s.get_int("Cash"), 400);
    EXPECT_EQ(s.get_string("Music"), "On");
    EXPECT_FALSE(s.has_key("LevelNo"));
    if (!on_disk) continue;
    // An unchanged version shows that no commit reached the file, not even one that put the old
    // values back.
    EXPECT_EQ(raw->data_version(), version);

    // Still usable afterwards, and the rolled-back values are not in the file.
    s.set_int("CurrentBus", 2);
    Store reopened = Store::open(db_path());
    EXPECT_EQ(reopened.get_int("Cash"), 400);
    EXPECT_EQ(reopened.get_string("Music"), "On");
    EXPECT_FALSE(reopened.has_key("LevelNo"));
    EXPECT_EQ(reopened.get_int("CurrentBus"), 2);
  }
}

TEST_F(StoreTransaction, InnerThrowUndoesOnlyTheInnerWrites) {
  {
    Store s = Store::open(db_path());
    s.transaction([&] {
      s.set_int("A", 1);
      // Caught inside the outer function, so the outer transaction ends normally and commits.
      try {
        s.transaction([&] {
          s.set_int("B", 2);
          // Overwrites a value the outer transaction has not committed yet. Undoing it must give 1
          // again, neither 10 nor an absent key.
          s.set_int("A", 10);
          throw std::runtime_error("inner");
        });
      } catch (const std::runtime_error&) {
      }
      EXPECT_EQ(s.get_int("A"), 1);
      s.set_int("C", 3);
    });
    EXPECT_FALSE(s.has_key("B"));
  }
  Store s = Store::open(db_path());
  EXPECT_EQ(s.get_int("A"), 1);
  EXPECT_FALSE(s.has_key("B"));
  EXPECT_EQ(s.get_int("C"), 3);
}

TEST(StoreDataDir, PrefersAbsoluteXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  };
  // A relative, an empty and an unset XDG_DATA_HOME all fall back to the path under HOME.
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/busline"},
      {"relative/xdg", "/home/player/.local/share/busline"},
      {"", "/home/player/.local/share/busline"},
      {nullptr, "/home/player/.local/share/busline"},
  };
  // Copies the text, since a later setenv may invalidate the pointer from getenv. The optional
  // keeps an unset variable apart from an empty one, so restore can unset it again.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  };
  const auto old_xdg = saved("XDG_DATA_HOME");
  const auto old_home = saved("HOME");

  setenv("HOME", "/home/player", 1);
  for (const Case& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_data_dir(), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
  // EXPECT_EQ carries on after a mismatch, so a failing case still gets here and later tests see
  // the real environment.
  restore("XDG_DATA_HOME", old_xdg);
  restore("HOME", old_home);
}

}  // namespace
}  // namespace bl
