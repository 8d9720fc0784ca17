// A game killed with SIGKILL in the middle of buying buses never keeps a bus without its payment, nor
// a payment without its bus.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/service_scope.h"
#include "platform/store/store.h"
#include "platform/store/store_test_support.h"
#include "progress/progress.h"

namespace {

constexpr int kStartCash = 20000;

// Cash plus what the unlocked buses cost: the cash the player had before buying any of them.
int worth(bl::Store& s) {
  bl::ServiceScope services;
  progress::attach(services, s);
  int total = progress::cash();
  for (int bus = 2; bus <= progress::kBusCount; ++bus)
    if (progress::bus_unlocked(bus)) total += progress::bus_price(bus);
  return total;
}

// Child side: over and over, locks every bus again, then buys them one by one.
[[noreturn]] void buy_for_ever(const std::filesystem::path& file, int report_fd) {
  signal(SIGPIPE, SIG_IGN);
  bl::log::set_echo(false);
  bl::Store s = bl::Store::open(file);
  progress::attach(s);
  for (int round = 0;; ++round) {
    s.transaction([&] {
      s.set_int("Cash", kStartCash);
      for (int bus = 2; bus <= progress::kBusCount; ++bus) s.set_string("Bus" + std::to_string(bus), "Lock");
    });
    for (int bus = 2; bus <= progress::kBusCount; ++bus) {
      if (!progress::buy_bus(bus)) _exit(3);
      if (write(report_fd, &round, sizeof round) != static_cast<ssize_t>(sizeof round)) _exit(0);
    }
  }
}

TEST(PurchaseKill, AKilledPurchaseKeepsTheBusAndItsPaymentTogether) {
  bl::log::set_echo(false);
  bl::test::TempDir dir;
  const auto file = dir / "progress.db";
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      buy_for_ever(file, fds[1]);
    }
    close(fds[1]);
    // Let it buy a while, a different number of purchases each trial, then kill it mid-stream.
    int round = 0;
    for (int received = 0; received < 50 + 37 * trial; ++received)
      ASSERT_EQ(read(fds[0], &round, sizeof round), static_cast<ssize_t>(sizeof round));
    kill(pid, SIGKILL);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the buyer ended before the kill";

    bl::Store s = bl::Store::open(file);
    EXPECT_EQ(worth(s), kStartCash);
  }
}

}  // namespace
