// A writer killed with SIGKILL mid-stream loses nothing it had committed, and never half a
// transaction.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "platform/store/store.h"
#include "platform/store/store_test_support.h"

namespace bl {
namespace {

constexpr int32_t kPairSum = 1'000'000;

// Child side: counts up from what is stored, reporting each value once it is committed.
void run_writer(const std::filesystem::path& file, int report_fd) {
  signal(SIGPIPE, SIG_IGN);
  log::set_echo(false);
  Store s = Store::open(file);
  int32_t counter = s.get_int("Counter");
  for (int i = 0; i < 5'000'000; ++i) {
    ++counter;
    s.set_int("Counter", counter);
    s.transaction([&] {
      s.set_int("A", counter);
      s.set_int("B", kPairSum - counter);
    });
    if (write(report_fd, &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter)) return;
  }
}

bool read_report(int fd, int32_t& value) {
  char* out = reinterpret_cast<char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = read(fd, out + got, sizeof value - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

TEST(StoreKill, KilledWriterKeepsEveryCommittedValue) {
  log::set_echo(false);
  test::TempDir dir;
  const auto file = dir / "progress.db";
  int32_t previous_round = 0;

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      run_writer(file, fds[1]);
      _exit(0);
    }
    close(fds[1]);

    int32_t last = 0;
    int32_t value = 0;
    for (int received = 0; received < 200 + 150 * round && read_report(fds[0], value); ++received)
      last = value;
    kill(pid, SIGKILL);
    while (read_report(fds[0], value)) last = value;  // reports sent before the kill landed
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended before the kill";
    ASSERT_GT(last, previous_round);

    Store s = Store::open(file);
    const int32_t counter = s.get_int("Counter");
    EXPECT_GE(counter, last);
    EXPECT_EQ(s.get_int("A") + s.get_int("B"), kPairSum);
    // The pair is written right after the counter: it is at most one step behind.
    EXPECT_TRUE(s.get_int("A") == counter || s.get_int("A") == counter - 1)
        << s.get_int("A") << " vs " << counter;
    previous_round = counter;
  }
}

}  // namespace
}  // namespace bl
