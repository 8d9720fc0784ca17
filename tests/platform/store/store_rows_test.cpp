// The store's row tables: kept in the same file as the saved values, with the same promises.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/store/raw_db.h"
#include "platform/store/store.h"
#include "platform/store/store_test_support.h"

namespace bl {
namespace {

using test::LogCapture;
using test::RawDb;
using test::TempDir;
using Row = Store::Row;

// GoogleTest builds a new fixture object for each test, so no test sees another's store file.
class StoreRows : public ::testing::Test {
 protected:
  void SetUp() override { log::set_echo(false); }
  std::filesystem::path db_path() const { return dir / "progress.db"; }
  TempDir dir;
};

TEST_F(StoreRows, SurviveReopenInKeyOrderBesideTheValues) {
  {
    Store s = Store::open(db_path());
    s.set_int("Cash", 70);
    // Written before "1/1" on purpose: rows() must give key order, not the order of writing.
    s.put_row("best_times", {"2/1", 286, "b.blreplay"});
    s.put_row("best_times", {"1/1", 140, "a.blreplay"});
    // The last write wins whatever its number: 142 replaces 140.
    s.put_row("best_times", {"1/1", 142, "c.blreplay"});  // replaces
    s.put_row("stars", {"1", 3, ""});
  }
  Store s = Store::open(db_path());
  EXPECT_EQ(s.get_int("Cash"), 70);
  const std::vector<Row> expected{{"1/1", 142, "c.blreplay"}, {"2/1", 286, "b.blreplay"}};
  EXPECT_EQ(s.rows("best_times"), expected);
  EXPECT_EQ(s.row("stars", "1"), (Row{"1", 3, ""}));
  EXPECT_FALSE(s.row("stars", "2"));
  EXPECT_TRUE(s.rows("never_written").empty());
  // The saved values' own table holds the values only.
  RawDb raw(db_path());
  // Cash is the one saved value; the rows put above must not be counted here.
  EXPECT_EQ(raw.integer("SELECT count(*) FROM saved_values"), 1);
  EXPECT_EQ(raw.integer("SELECT number FROM best_times WHERE key = '2/1'"), 286);
}

TEST_F(StoreRows, ATransactionTakesThemAlongAndClearEmptiesThem) {
  Store s = Store::open(db_path());
  s.put_row("best_times", {"1/1", 100, ""});
  // The exception undoes the changed row and the newly created table together, and still reaches
  // the caller.
  EXPECT_THROW(s.transaction([&] {
    s.put_row("best_times", {"1/1", 150, ""});
    s.put_row("fresh_table", {"x", 1, ""});
    throw std::runtime_error("crash in the middle");
  }),
               std::runtime_error);
  EXPECT_EQ(s.row("best_times", "1/1")->number, 100);
  EXPECT_FALSE(s.row("fresh_table", "x"));
  // The undone table is made again by the next write.
  s.put_row("fresh_table", {"y", 2, ""});
  {
    // The first store is still open here, so the file is read through a copy.
    Store reopened = Store::open_copy(db_path());
    EXPECT_EQ(reopened.row("best_times", "1/1")->number, 100);
    EXPECT_FALSE(reopened.row("fresh_table", "x"));
    EXPECT_EQ(reopened.row("fresh_table", "y")->number, 2);
  }
  s.clear();
  EXPECT_TRUE(s.rows("best_times").empty());
  RawDb raw(db_path());
  // Clearing empties the row tables but does not drop them: on a missing table this query would
  // fail to prepare and RawDb would throw.
  EXPECT_EQ(raw.integer("SELECT count(*) FROM best_times"), 0);
  EXPECT_EQ(raw.integer("SELECT count(*) FROM fresh_table"), 0);
}

TEST_F(StoreRows, ACopyReadsThemAndWritesNothingBack) {
  {
    Store s = Store::open(db_path());
    s.put_row("best_times", {"1/1", 100, "a"});
  }
  {
    Store copy = Store::open_copy(db_path());
    EXPECT_EQ(copy.row("best_times", "1/1")->text, "a");
    copy.put_row("best_times", {"1/1", 170, "b"});
    EXPECT_EQ(copy.row("best_times", "1/1")->number, 170);
  }
  Store memory = Store::open_in_memory();
  memory.put_row("best_times", {"5/2", 9, ""});
  EXPECT_EQ(memory.rows("best_times").size(), 1u);
  // The copy's 170 ended with the copy, so the file still holds the 100 written by its owner.
  EXPECT_EQ(Store::open(db_path()).row("best_times", "1/1")->number, 100);
}

TEST_F(StoreRows, ATableOfAnotherShapeIsLeftAloneAndBadNamesAreRefused) {
  {
    Store s = Store::open(db_path());
    s.set_int("Cash", 5);
  }
  {
    RawDb raw(db_path());
    // The table name is a valid one, but the table has a body column where rows need a number and
    // a text.
    raw.exec("CREATE TABLE notes (key TEXT PRIMARY KEY, body TEXT)");
    raw.exec("INSERT INTO notes VALUES ('a', 'someone else''s')");
  }
  LogCapture log;
  Store s = Store::open(db_path());
  EXPECT_EQ(s.get_int("Cash"), 5);  // not taken for a damaged file
  EXPECT_TRUE(s.rows("notes").empty());
  s.put_row("notes", {"a", 1, "ours"});
  // A name is refused when it is empty, has a capital, a space or a semicolon, or belongs to the
  // store's values or to SQLite itself. Writing to it keeps nothing, and reading gives no rows.
  for (const char* bad : {"", "Best", "best times", "saved_values", "sqlite_master", "x;drop"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Store::valid_table_name(bad));
    s.put_row(bad, {"k", 1, ""});
    EXPECT_TRUE(s.rows(bad).empty());
  }
  // Six bad names and the notes table make 7, although each of them is both written and read: the
  // total leaves no room for an error per call.
  EXPECT_EQ(log.of(LogLevel::Error).size(), 7u);
  RawDb raw(db_path());
  // The row put into notes above must not have replaced the one already there under the same key.
  EXPECT_EQ(raw.integer("SELECT count(*) FROM notes WHERE body = 'someone else''s'"), 1);
}

}  // namespace
}  // namespace bl
