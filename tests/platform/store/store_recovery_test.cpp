/*
 * Damages or blocks a store's file in many ways and checks what Store::open makes of it. An
 * unreadable file is moved aside and replaced, a single bad row is dropped after a copy is taken,
 * and a file that cannot be written or opened leaves a store that lives in memory. Most tests
 * follow one path: prepare the file, remember its bytes, open the store under a LogCapture, then
 * compare the copies and the logged errors. The store is closed before its file is inspected or
 * reopened, since a second open of a store in use would not own it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/aside.h"
#include "platform/store/raw_db.h"
#include "platform/store/store.h"
#include "platform/store/store_test_support.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::RawDb;
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

constexpr std::size_t kPage = 4096;  // SQLite's default page size

// Repeats the text until it is long enough, then cuts it to the exact size: "ab" and 5 give
// "ababa". The text must not be empty, or the loop would never end.
std::string garbage(std::string_view text, std::size_t size) {
  std::string out;
  while (out.size() < size) out += text;
  out.resize(size);
  return out;
}

// A real store spanning many pages, closed so that the main file holds all of it.
void make_store(const fs::path& file) {
  Store s = Store::open(file);
  s.transaction([&] {
    // 200 values of 300 bytes are 60,000 bytes of text, about 15 pages, which leaves room to
    // damage a page well inside the file.
    for (int i = 0; i < 200; ++i)
      s.set_string("Key" + std::to_string(i), std::string(300, char('a' + i % 26)));
    s.set_int("Cash", 5000);
  });
}

// Aside copies of `file` in its directory: `<name>.corrupt-...`, without their -wal/-shm.
std::vector<fs::path> asides_of(const fs::path& file) {
  std::vector<fs::path> out;
  const std::string prefix = file.filename().string() + ".corrupt-";
  std::error_code ec;
  // With the error code, a parent directory that does not exist gives an empty range instead of an
  // exception. UnopenableFileFallsBackToMemory relies on this.
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    // A copy's companions share its prefix, so they are left out to count each copy once.
    if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm"))
      out.push_back(entry.path());
  }
  return out;
}

class StoreRecovery : public ::testing::Test {
 protected:
  void SetUp() override { log::set_echo(false); }
  fs::path db_path() const { return dir / "progress.db"; }
  TempDir dir;
};

TEST_F(StoreRecovery, UnreadableFileIsMovedAsideAndReplacedByAFreshStore) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    // Set when make also writes a -wal file, which must then be found beside the copy with its
    // bytes unchanged.
    bool with_wal = false;
  };
  const Case cases[] = {
      {"garbage", [](const fs::path& f) { write_bytes(f, garbage("this is no saved store. ", 3 * kPage)); }},
      {"garbage with a -wal",
       [](const fs::path& f) {
         write_bytes(f, garbage("this is no saved store. ", 3 * kPage));
         write_bytes(fs::path(f) += "-wal", garbage("nor is this a log. ", kPage));
       },
       true},
      {"damaged middle page",
       [](const fs::path& f) {
         make_store(f);
         std::string bytes = read_bytes(f);
         ASSERT_GE(bytes.size(), 8 * kPage);
         // Overwrites bytes 16384 to 20479, the fifth page. The header on the first page stays
         // whole, so the file still looks like a database at its start.
         bytes.replace(4 * kPage, kPage, garbage("\x5a\xa5", kPage));
         write_bytes(f, bytes);
       }},
      {"damaged free page",  // read by no query: only the integrity check sees it
       [](const fs::path& f) {
         make_store(f);
         // Clearing leaves free pages behind. Each unnamed Store closes at the end of its
         // statement, so the next open, and then read_bytes, find the file no longer in use.
         Store::open(f).clear();
         Store::open(f).set_int("Level", 3);
         std::string bytes = read_bytes(f);
         // The header's big-endian word at 32 is the first freelist trunk page, counted from 1.
         std::size_t trunk = 0;
         // Bytes 0, 0, 0, 9 give page 9. Without the cast, a byte above 127 could be sign-extended
         // and spoil the higher bits.
         for (int i = 32; i < 36; ++i) trunk = trunk << 8 | static_cast<unsigned char>(bytes[i]);
         // 0 would mean that there is no free page, and page 1 holds the header, so neither can be
         // the page to damage.
         ASSERT_GT(trunk, 1u);
         // Pages count from 1 but offsets from 0: page 9 starts at 8 * 4096 = 32768.
         bytes.replace((trunk - 1) * kPage, kPage, garbage("\xff\x01", kPage));
         write_bytes(f, bytes);
       }},
      {"truncated",
       [](const fs::path& f) {
         make_store(f);
         std::string bytes = read_bytes(f);
         bytes.resize(bytes.size() / 2);
         write_bytes(f, bytes);
       }},
      {"table of another shape",
       [](const fs::path& f) {
         // A sound SQLite file whose table has the store's own name but lacks the key, type and
         // value columns.
         RawDb raw(f);
         raw.exec(
             "CREATE TABLE saved_values (name TEXT, amount INTEGER); INSERT INTO saved_values VALUES "
             "('Cash', 5)");
       }},
      {"another program's database",
       [](const fs::path& f) { RawDb(f).exec("CREATE TABLE scores (player TEXT, points INTEGER)"); }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const fs::path file = scratch / "progress.db";
    c.make(file);
    // Taken before the open, which replaces the file.
    const std::string old_bytes = read_bytes(file);
    const std::string old_wal = c.with_wal ? read_bytes(fs::path(file) += "-wal") : "";

    LogCapture log;
    {
      Store s = Store::open(file);
      EXPECT_TRUE(s.persistent());
      EXPECT_EQ(s.file(), file);
      // The damaged stores made by make_store held Cash, so its absence shows that nothing was
      // carried over from them.
      EXPECT_FALSE(s.has_key("Cash"));
      s.set_int("Cash", 1);
    }

    const auto asides = asides_of(file);
    ASSERT_EQ(asides.size(), 1u);
    // Not EXPECT_EQ: a mismatch would print pages of binary.
    EXPECT_TRUE(read_bytes(asides[0]) == old_bytes);
    if (c.with_wal) {
      EXPECT_TRUE(read_bytes(fs::path(asides[0]) += "-wal") == old_wal);
    }

    // One error for the whole recovery, and it must name both the original path and the copy.
    const auto errors = log.of(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find(file.string()), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find(asides[0].string()), std::string::npos) << errors[0].message;

    // The fresh store is a real one: it keeps what was written, and opens cleanly from now on.
    LogCapture again;
    Store reopened = Store::open(file);
    EXPECT_EQ(reopened.get_int("Cash"), 1);
    EXPECT_TRUE(again.all().empty());
    EXPECT_EQ(asides_of(file).size(), 1u);
  }
}

// A bad row costs its own key only: the file is copied aside as it was, that row is dropped, and every
// other key is kept, saved as before.
TEST_F(StoreRecovery, ABadRowCostsOnlyItsOwnKey) {
  // Each statement spoils the Cash row alone, leaving the 200 string keys intact. The last one
  // stores 4294967296, which is 2 to the power 32 and too large for a 32-bit integer.
  const struct {
    const char* what;
    const char* sql;
  } cases[] = {
      {"unknown type tag", "UPDATE saved_values SET type = 'colour' WHERE key = 'Cash'"},
      {"integer holding text", "UPDATE saved_values SET value = 'lots' WHERE key = 'Cash'"},
      {"integer holding NULL", "UPDATE saved_values SET value = NULL WHERE key = 'Cash'"},
      {"integer holding a blob", "UPDATE saved_values SET value = x'0102' WHERE key = 'Cash'"},
      {"string holding a number", "UPDATE saved_values SET type = 'string', value = 5 WHERE key = 'Cash'"},
      {"integer out of range", "UPDATE saved_values SET value = 4294967296 WHERE key = 'Cash'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const fs::path file = scratch / "progress.db";
    make_store(file);
    RawDb(file).exec(c.sql);
    const std::string old_bytes = read_bytes(file);

    LogCapture log;
    {
      Store s = Store::open(file);
      EXPECT_TRUE(s.persistent());
      EXPECT_FALSE(s.has_key("Cash"));
      // Key7 was filled with 'a' + 7, which is 'h'.
      EXPECT_EQ(s.get_string("Key7"), std::string(300, 'h'));
      s.set_int("LevelNo", 4);
    }
    const auto errors = log.of(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("\"Cash\""), std::string::npos) << errors[0].message;
    const auto asides = asides_of(file);
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_TRUE(read_bytes(asides[0]) == old_bytes);

    LogCapture again;
    Store reopened = Store::open(file);
    // Silence on the second open shows that the bad row is gone from the file itself, not just
    // skipped while reading.
    EXPECT_TRUE(again.all().empty());
    EXPECT_EQ(reopened.get_int("LevelNo"), 4);
    // 199 % 26 is 17, so the last key holds 300 times 'r'.
    EXPECT_EQ(reopened.get_string("Key199"), std::string(300, char('a' + 199 % 26)));
    EXPECT_FALSE(reopened.has_key("Cash"));
  }
}

// A file the player cannot write is read, played on in memory, and reported once, at open. Root writes
// read-only files, so as root the check runs in a child that has given up root.
TEST_F(StoreRecovery, AReadOnlyFileIsReadAndReportedOnceAsNotSaved) {
  // Opens the directory to every user, so that in the child only the file's own mode stands in the
  // way of writing.
  fs::permissions(dir.path(), fs::perms::all);
  make_store(db_path());
  // A lock file left by make_store would belong to root when the test runs as root, and the child
  // could then be unable to open it.
  fs::remove(fs::path(db_path()) += ".lock");
  fs::permissions(db_path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Returns what went wrong, or "".
  auto check = [&]() -> std::string {
    LogCapture log;
    {
      Store s = Store::open(db_path());
      if (s.persistent()) return "the store says it is saved";
      if (s.get_int("Cash") != 5000) return "the saved cash was not read";
      s.set_int("Cash", 6000);
      s.transaction([&] { s.set_int("LevelNo", 2); });
      if (s.get_int("Cash") != 6000 || s.get_int("LevelNo") != 2) return "the run does not play on in memory";
    }
    const auto errors = log.of(LogLevel::Error);
    if (errors.size() != 1) return std::to_string(errors.size()) + " errors logged";
    if (errors[0].message.find("will not be saved") == std::string::npos) return errors[0].message;
    if (!asides_of(db_path()).empty()) return "the file was moved aside";
    return "";
  };
  if (geteuid() != 0) {
    EXPECT_EQ(check(), "");
    return;
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    // The group goes first: once the user is no longer root, the process may not change its group.
    std::string result = setgid(65534) == 0 && setuid(65534) == 0 ? check() : "could not give up root";
    // Success is an empty string, for which write returns 0, so only a negative result counts as a
    // failure.
    if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
    // Leaves without running destructors, so the child does not clean up the directory the parent
    // still uses.
    _exit(0);
  }
  // The parent must close its own write end, or the read loop below would never see the end of the
  // pipe.
  close(fds[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child that died early would also send an empty string; the exit status tells that apart from
  // success.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(result, "");
}

TEST_F(StoreRecovery, RepeatedDamageKeepsEveryCopy) {
  const std::string first = garbage("first damage ", 2 * kPage);
  const std::string second = garbage("second damage ", 2 * kPage);
  write_bytes(db_path(), first);
  { Store s = Store::open(db_path()); }
  // Damages the fresh store that replaced the first one. Both opens may fall within the same
  // second, and the second copy must still not overwrite the first.
  write_bytes(db_path(), second);
  { Store s = Store::open(db_path()); }

  std::vector<std::string> kept;
  for (const fs::path& p : asides_of(db_path())) kept.push_back(read_bytes(p));
  // Directory order is not defined, so the contents are sorted before comparing.
  std::sort(kept.begin(), kept.end());
  EXPECT_TRUE(kept == (std::vector<std::string>{first, second}));
}

TEST_F(StoreRecovery, AsideNameSkipsTakenNames) {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so these fields mean 5 March 2024, 14:07:09 local
  // time.
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  // A negative value lets mktime work out whether daylight saving time applies.
  when.tm_isdst = -1;
  const std::time_t t = std::mktime(&when);
  const std::string base = "progress.db.corrupt-20240305-140709";

  struct Case {
    const char* taken;  // created before asking
    const char* expected;
  };
  // The rows build on each other, as files made by earlier rows stay. By the third row the plain
  // name and "-2-wal" are both taken, so the answer is "-3".
  const Case cases[] = {
      {nullptr, ""},
      {"", "-2"},
      {"-2-wal", "-3"},  // a companion alone takes the name
      {"-3-shm", "-4"},
  };
  for (const Case& c : cases) {
    if (c.taken) write_bytes(dir / (base + c.taken), "old copy");
    EXPECT_EQ(store_detail::aside_path(db_path(), t), dir / (base + c.expected))
        << (c.taken ? c.taken : "none");
  }
}

TEST_F(StoreRecovery, UnopenableFileFallsBackToMemory) {
  struct Case {
    const char* what;
    std::function<fs::path()> make;  // returns the path to open
  };
  const Case cases[] = {
      {"parent is a regular file",
       [&] {
         write_bytes(dir / "blocker", "a file where a directory should be");
         // No directory can be created below a regular file, so this path can never be opened.
         return dir / "blocker" / "busline" / "progress.db";
       }},
      {"path is a directory",
       [&] {
         fs::create_directories(dir / "taken.db");
         return dir / "taken.db";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = c.make();
    LogCapture log;
    Store s = Store::open(file);
    EXPECT_FALSE(s.persistent());
    // A store kept in memory reports an empty path, not the one that was asked for.
    EXPECT_TRUE(s.file().empty());

    const auto errors = log.of(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find(file.string()), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find("will not be saved"), std::string::npos) << errors[0].message;

    s.set_int("Cash", 300);
    s.transaction([&] { s.set_string("Bus2", "Unlock"); });
    EXPECT_EQ(s.get_int("Cash"), 300);
    EXPECT_EQ(s.get_string("Bus2"), "Unlock");
    // A path that could not be opened is no damaged store, so no copy may appear.
    EXPECT_TRUE(asides_of(file).empty());
  }
}

}  // namespace
}  // namespace bl
