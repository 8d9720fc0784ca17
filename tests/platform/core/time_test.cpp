/*
 * Steps a World frame by frame, each frame a sixtieth of a second, and checks everything driven by
 * its clock: fixed steps, delayed and repeating calls, and coroutine routines. Ticker stores the
 * game time of its calls and Recorder writes them to a journal, so a test can say in which frame
 * something ran. Changing the time scale separates game time, which these follow, from unscaled
 * time, which runs on regardless.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/recorder.h"
#include "platform/core/world.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;

// Counts the calls of its "Tick" operation and the game time of each.
class Ticker : public Component {
 public:
  std::vector<Flicks> at;
  int fixed_steps = 0;
  bool call_operation(std::string_view name) override {
    // False tells the caller that the name is unknown; for a delayed call this ends as a warning
    // in the log.
    if (name != "Tick") return false;
    at.push_back(time().game_flicks());
    return true;
  }
  void fixed_update() override { ++fixed_steps; }
};

TEST(Clock, SixtyFramesOfASixtiethAreExactlyOneSecond) {
  World w;
  w.step_frames(60);
  // Compared as flicks, without a tolerance: sixty frame lengths must add up with no rounding left
  // over.
  EXPECT_EQ(w.clock().game_flicks(), kFlicksPerSecond);
  EXPECT_EQ(w.clock().time(), 1.0);
  EXPECT_EQ(w.clock().unscaled_time(), 1.0);
  EXPECT_EQ(w.clock().frame_count(), 60);
  // 50 fixed steps of 0.02 s fit in one second of game time.
  Ticker& t = w.create_object("T").add_component<Ticker>();
  w.step_frames(60);
  EXPECT_EQ(t.fixed_steps, 50);
}

TEST(Clock, TimeScaleZeroStopsFixedStepsDelayedCallsRepeatingCallsAndRoutines) {
  World w;
  Ticker& t = w.create_object("T").add_component<Ticker>();
  int routine_steps = 0;
  int frame_steps = 0;
  // Runs one frame at normal speed first; the clock checks below count it.
  w.step();
  t.invoke("Tick", 0.5);
  t.invoke_repeating("Tick", 0.1, 0.1);
  // The counter is a parameter, not a capture: the lambda object dies at the end of this
  // statement, while the coroutine keeps its parameters and still runs in later frames.
  t.start_routine([](int& n) -> Routine {
    for (;;) {
      co_await wait_seconds(0.1);
      ++n;
    }
  }(routine_steps));
  t.start_routine([](int& n) -> Routine {
    for (;;) {
      co_await next_frame();
      ++n;
    }
  }(frame_steps));
  w.clock().set_time_scale(0);
  int fixed_before = t.fixed_steps;
  w.step_frames(600);
  EXPECT_TRUE(t.at.empty());
  EXPECT_EQ(routine_steps, 0);
  EXPECT_EQ(frame_steps, 0);
  EXPECT_EQ(t.fixed_steps, fixed_before);
  // Game time still stands at the one frame run before the scale became zero.
  EXPECT_EQ(w.clock().game_flicks(), kFrameFlicks);
  // Unscaled time kept going: 1 + 600 = 601 frames.
  EXPECT_NEAR(w.clock().unscaled_time(), 601.0 / 60, 1e-9);

  w.clock().set_time_scale(1);
  w.step_frames(60);
  // One second of game time has room for ten waits of 0.1 s.
  EXPECT_EQ(routine_steps, 10);
  EXPECT_EQ(frame_steps, 60);
  EXPECT_EQ(t.at.size(), 11u);  // ten ticks and the one delayed call
}

TEST(Clock, TimeScaleTwoDoublesTheRepeatingCallsRate) {
  for (float scale : {1.0f, 2.0f}) {
    World w;
    Ticker& t = w.create_object("T").add_component<Ticker>();
    w.clock().set_time_scale(scale);
    t.invoke_repeating("Tick", 1.0, 1.0);
    w.step_frames(60 * 10);  // ten seconds of real time
    // At scale 2 the ten real seconds are twenty game seconds, so calls fall due at 1, 2 and so on
    // up to 20.
    EXPECT_EQ(t.at.size(), scale == 1.0f ? 10u : 20u) << "scale " << scale;
  }
}

TEST(Clock, RepeatingCallDoesNotDriftOverTenThousandCalls) {
  World w;
  Ticker& t = w.create_object("T").add_component<Ticker>();
  // A tenth of a second is not a whole number of frames; the n-th call must still fall in the frame
  // that first reaches first + n * interval.
  const Flicks start = w.clock().game_flicks();
  t.invoke_repeating("Tick", 1.0, 0.1);
  const Flicks interval = from_seconds(0.1);
  while (t.at.size() < 10'000) w.step();
  // Samples every 997th call up to 9970; the last one, 9999, is checked after the loop.
  for (std::size_t n = 0; n < t.at.size(); n += 997) {
    // Each due time is counted from the start, not from the call before, so small errors would
    // pile up and show. Call 997 is due 1.0 + 99.7 = 100.7 s after the start.
    Flicks due = start + from_seconds(1.0) + static_cast<Flicks>(n) * interval;
    EXPECT_GE(t.at[n], due) << n;
    EXPECT_LT(t.at[n], due + kFrameFlicks) << n;
  }
  Flicks last_due = start + from_seconds(1.0) + 9'999 * interval;
  EXPECT_GE(t.at.back(), last_due);
  EXPECT_LT(t.at.back(), last_due + kFrameFlicks);
}

TEST(Clock, DelayedCallsByNameAndCancelling) {
  Journal j;
  World w;
  Recorder& r = w.create_object("R").add_component<Recorder>(j, "r");
  w.step();
  r.invoke("Later", 0.5);
  r.invoke("Cancelled", 0.2);
  r.invoke("Missing", 0.1);
  EXPECT_TRUE(r.is_invoking("Later"));
  r.cancel_invoke("Cancelled");
  EXPECT_FALSE(r.is_invoking("Cancelled"));
  std::size_t cursor = log::end_index();
  j.clear();
  // 29 frames are about 0.483 s: past the 0.1 s of "Missing" but short of the 0.5 s of "Later".
  w.step_frames(29);
  EXPECT_THAT(only(j, "r.call"), ElementsAre("r.call:Missing"));
  w.step();  // half a second after the call
  EXPECT_THAT(only(j, "r.call"), ElementsAre("r.call:Missing", "r.call:Later"));
  EXPECT_FALSE(r.is_invoking("Later"));
  auto lines = log::entries_since(cursor);
  // The one entry comes from "Missing", the name for which Recorder returns false.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  EXPECT_THAT(lines[0].message, ::testing::HasSubstr("\"Missing\""));
}

TEST(Clock, DelayedCallWaitsForItsObjectToBeActiveAgain) {
  Journal j;
  World w;
  Object& o = w.create_object("O");
  Recorder& r = o.add_component<Recorder>(j, "r");
  w.step();
  r.invoke("Go", 0.1);
  o.set_active(false);
  // Cleared after the switch-off, so its "disable" entry does not spoil the emptiness check.
  j.clear();
  w.step_frames(30);
  EXPECT_TRUE(j.empty());
  o.set_active(true);
  // The call fell due while the object was off; it is kept and runs in the first frame after the
  // object is active again.
  w.step();
  EXPECT_THAT(only(j, "r.call"), ElementsAre("r.call:Go"));
}

TEST(Routines, WaitGameSecondsAndFramesAndEndWithTheirObject) {
  World w;
  Object& o = w.create_object("O");
  Ticker& t = o.add_component<Ticker>();
  std::vector<double> marks;
  bool frame_after_start = false;
  t.start_routine([](World& world, std::vector<double>& out, bool& frame_seen) -> Routine {
    out.push_back(world.clock().time());  // runs at once up to the first wait
    co_await next_frame();
    frame_seen = true;
    co_await wait_seconds(1.0);
    out.push_back(world.clock().time());
    co_await wait_seconds(10.0);
    out.push_back(-1);  // never: the object is destroyed first
  }(w, marks, frame_after_start));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_FALSE(frame_after_start);
  w.step();
  EXPECT_TRUE(frame_after_start);
  w.step_frames(60);
  ASSERT_EQ(marks.size(), 2u);
  // The one-second wait begins in frame 1 and ends in frame 61, hence 61/60 s between the marks.
  EXPECT_DOUBLE_EQ(marks[1] - marks[0], 61.0 / 60);  // one frame, then the first frame at or past 1 s
  w.destroy(o);
  // 700 frames exceed the 600 of the ten-second wait, so a routine that outlived its object would
  // have added its -1.
  w.step_frames(700);
  EXPECT_EQ(marks.size(), 2u);
}

TEST(Routines, StopEndsOneRoutineAndAnErrorIsLogged) {
  World w;
  Ticker& t = w.create_object("T").add_component<Ticker>();
  int a = 0, b = 0;
  auto counter = [](int& n) -> Routine {
    for (;;) {
      co_await next_frame();
      ++n;
    }
  };
  RoutineId first = t.start_routine(counter(a));
  t.start_routine(counter(b));
  w.step_frames(2);
  t.stop_routine(first);
  w.step_frames(3);
  // The stopped routine saw only the first two frames, the other one 2 + 3 = 5.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);

  std::size_t cursor = log::end_index();
  // Throws after its first wait, so the error arises inside step() and not in start_routine().
  t.start_routine([]() -> Routine {
    co_await next_frame();
    throw std::runtime_error("bad step");
  }());
  w.step();
  auto lines = log::entries_since(cursor);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0].message, ::testing::HasSubstr("bad step"));
}

}  // namespace
}  // namespace bl::test
