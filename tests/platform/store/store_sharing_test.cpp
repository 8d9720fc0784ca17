// Two processes on one store, and another connection holding its file: progress never goes backwards
// and a change is saved whole or not at all.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/store/raw_db.h"
#include "platform/store/store.h"
#include "platform/store/store_test_support.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::RawDb;
using test::TempDir;

// A child's side: waits for the start signal, opens the store, writes, says it is open, holds the store
// until told to finish, and reports in its exit code whether its store was saved (1) or a copy (2), 3
// for anything else.
[[noreturn]] void open_at_signal(const fs::path& file, int start_fd, int ready_fd, int finish_fd, int id) {
  log::set_echo(false);
  char go;
  if (read(start_fd, &go, 1) != 1) _exit(3);
  LogCapture log;
  Store s = Store::open(file);
  s.set_int("Opened" + std::to_string(id), 1);
  if (write(ready_fd, "r", 1) != 1 || read(finish_fd, &go, 1) != 1) _exit(3);
  for (const LogEntry& e : log.of(LogLevel::Error))
    if (e.message.find("in use by another Busline") == std::string::npos) _exit(3);  // "database is locked"
  _exit(s.persistent() ? 1 : 2);
}

// Two games started at once on a fresh data directory: one owns the store, the other says so and plays
// on a copy. Neither loses its run to "database is locked" without a word.
TEST(StoreSharing, TwoGamesStartingAtOnceOneOwnsTheStore) {
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    TempDir dir;
    const fs::path file = dir / "busline" / "progress.db";
    int start[2], ready[2], finish[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    pid_t pids[2];
    for (int id = 0; id < 2; ++id) {
      pids[id] = fork();
      ASSERT_GE(pids[id], 0);
      if (pids[id] == 0) open_at_signal(file, start[0], ready[1], finish[0], id);
    }
    ASSERT_EQ(write(start[1], "gg", 2), 2);
    // Both open at the same time, however the machine schedules them.
    char r[2];
    for (std::size_t got = 0; got < 2;) {
      const ssize_t n = read(ready[0], r, 2 - got);
      ASSERT_GT(n, 0);
      got += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(write(finish[1], "ff", 2), 2);
    for (int fd : {start[0], start[1], ready[0], ready[1], finish[0], finish[1]}) close(fd);
    int saved = 0, copies = 0;
    for (pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      const int code = WEXITSTATUS(status);
      ASSERT_TRUE(code == 1 || code == 2) << "exit " << code;
      (code == 1 ? saved : copies) += 1;
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(copies, 1);
    Store after = Store::open(file);
    EXPECT_EQ(after.get_int("Opened0") + after.get_int("Opened1"), 1) << "only the owner's write is saved";
  }
}

// In one process, a second open of a store already open is a copy too.
TEST(StoreSharing, ASecondOpenPlaysOnACopyAndSavesNothing) {
  log::set_echo(false);
  TempDir dir;
  const fs::path file = dir / "progress.db";
  Store owner = Store::open(file);
  owner.set_int("LevelNo", 7);
  LogCapture log;
  {
    Store second = Store::open(file);
    EXPECT_FALSE(second.persistent());
    EXPECT_EQ(second.get_int("LevelNo"), 7);
    second.set_int("LevelNo", 2);
  }
  ASSERT_EQ(log.of(LogLevel::Error).size(), 1u);
  EXPECT_EQ(RawDb(file).integer("SELECT value FROM saved_values WHERE key = 'LevelNo'"), 7);
}

// Another connection holds the write lock while the game saves a completed level: none of the
// change is kept, the values the game reads are those in the file, and the player is told once.
TEST(StoreSharing, ATransactionWithAFailedWriteKeepsNothing) {
  log::set_echo(false);
  TempDir dir;
  const fs::path file = dir / "progress.db";
  Store s = Store::open(file);
  s.set_busy_timeout(std::chrono::milliseconds(50));
  s.set_int("Cash", 100);
  s.set_int("LevelNo", 1);
  RawDb other(file);
  other.exec("BEGIN IMMEDIATE");
  LogCapture log;
  const bool saved = s.transaction([&] {
    s.set_int("LevelNo", 2);
    s.set_int("CurrentLevelNo", 2);
    s.set_int("Cash", 484);
  });
  other.exec("COMMIT");
  EXPECT_FALSE(saved);
  EXPECT_EQ(s.get_int("Cash"), 100);
  EXPECT_EQ(s.get_int("LevelNo"), 1);
  EXPECT_FALSE(s.has_key("CurrentLevelNo"));
  EXPECT_EQ(log.of(LogLevel::Error).size(), 1u);
  EXPECT_EQ(other.integer("SELECT value FROM saved_values WHERE key = 'Cash'"), 100);
  EXPECT_EQ(other.integer("SELECT count(*) FROM saved_values WHERE key = 'CurrentLevelNo'"), 0);

  // Once the other connection has let go, the same change saves whole.
  EXPECT_TRUE(s.transaction([&] {
    s.set_int("LevelNo", 2);
    s.set_int("Cash", 484);
  }));
  EXPECT_EQ(other.integer("SELECT value FROM saved_values WHERE key = 'Cash'"), 484);
}

}  // namespace
}  // namespace bl
