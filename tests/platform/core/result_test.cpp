#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/result.h"

namespace bl::test {
namespace {

// An error found deep in a file reads as the file's loader reports it: the file, then the JSON pointer
// grown outwards step by step, then what was wrong.
TEST(Result, AnErrorPassedUpGainsItsPlaceOnTheWay) {
  struct Case {
    Error error;
    std::string message;
  };
  const Case cases[] = {
      {Error{"expected a number, found \"2\"", {}}, "expected a number, found \"2\""},
      {Error{"expected a number, found \"2\"", {}}.under("/1"), "/1: expected a number, found \"2\""},
      {Error{"expected a number, found \"2\"", {}}.under("/1").under("/codes/0").in("level.json"),
       "level.json: /codes/0/1: expected a number, found \"2\""},
      {Error{"cannot read the file", {}}.in("build.json"), "build.json: cannot read the file"},
      {Error{"syntax error: invalid literal", "build.json:3:7"},
       "build.json:3:7: syntax error: invalid literal"},
      // An empty place or step leaves the error as it was.
      {Error{"broken", "/a"}.in("").under(""), "/a: broken"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.message);
}

TEST(Result, HoldsAValueThatOnlyMoves) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  ASSERT_TRUE(r.ok());
  std::unique_ptr<int> taken = std::move(r).value();
  EXPECT_EQ(*taken, 7);

  Result<std::unique_ptr<int>> failed = Error{"gone", "x"};
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), (Error{"gone", "x"}));

  Result<void> done;
  EXPECT_TRUE(done.ok());
  Result<void> refused = Error{"no", {}};
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "no");
}

// Reading the value of a failure is the caller's bug: it stops at once, saying what the error was,
// rather than handing on a value that was never made.
TEST(ResultDeathTest, ReadingTheWrongSideStopsWithTheError) {
  Result<int> failed = Error{"expected an integer, found 2.5", "a.json: /n"};
  EXPECT_DEATH(static_cast<void>(failed.value()),
               "value\\(\\) of a failure: a.json: /n: expected an integer");
  Result<int> fine = 3;
  EXPECT_DEATH(static_cast<void>(fine.error()), "error\\(\\) of a success");
  Result<void> done;
  EXPECT_DEATH(static_cast<void>(done.error()), "error\\(\\) of a success");
}

}  // namespace
}  // namespace bl::test
