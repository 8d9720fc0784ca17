/*
 * Checks that ServiceScope runs each install as it is added and, at end() or destruction, runs the
 * matching clears once in reverse order. A later service may rely on an earlier one, which is why
 * the order matters.
 */
#include "platform/core/service_scope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bl {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

int* g_service = nullptr;
void set_service(int* service) {
  g_service = service;
}

TEST(ServiceScope, ClearsLatestFirstAndOnceWhenItEnds) {
  std::vector<std::string> log;
  int value = 7;
  {
    ServiceScope scope;
    scope.add([&] { log.push_back("install a"); }, [&] { log.push_back("clear a"); });
    // The setter is called with the pointer now and with null when the scope ends.
    scope.set(set_service, &value);
    scope.add([&] { log.push_back("install b"); }, [&] { log.push_back("clear b"); });
    EXPECT_EQ(g_service, &value);
    scope.end();
    EXPECT_EQ(g_service, nullptr);
    EXPECT_THAT(log, ElementsAre("install a", "install b", "clear b", "clear a"));
    log.clear();
    g_service = &value;  // set by someone else after the scope ended early: not the scope's to clear
  }
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(g_service, &value);
  g_service = nullptr;
}

TEST(ServiceScope, AnInstallThatThrowsIsNotCleared) {
  std::vector<std::string> log;
  {
    ServiceScope scope;
    scope.add([&] { log.push_back("install a"); }, [&] { log.push_back("clear a"); });
    // The throw reaches the caller and "clear b" never runs, while a, already installed, is still
    // cleared.
    EXPECT_THROW(scope.add([] { throw std::runtime_error("no device"); }, [&] { log.push_back("clear b"); }),
                 std::runtime_error);
  }
  EXPECT_THAT(log, ElementsAre("install a", "clear a"));
}

}  // namespace
}  // namespace bl
