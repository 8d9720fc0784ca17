#include "render/frame_pacer.h"

#include <gtest/gtest.h>

namespace bl::render {
namespace {

TEST(FramePacer, RunsWholeGameFramesAtSixtyASecondWhateverTheDisplayRate) {
  // 144 Hz display: one second of draws gives exactly 60 game frames.
  FramePacer pacer;
  int frames = 0;
  for (int i = 0; i < 144; ++i) frames += pacer.advance(kFlicksPerSecond / 144, true);
  EXPECT_EQ(frames, 60);
  // 30 Hz display: two game frames per draw.
  FramePacer slow;
  EXPECT_EQ(slow.advance(kFlicksPerSecond / 30, true), 2);
}

TEST(FramePacer, CatchesUpAFewFramesAtMostAndNeverRunsAhead) {
  FramePacer pacer;
  EXPECT_EQ(pacer.advance(kFrameFlicks - 1, true), 0);
  EXPECT_EQ(pacer.advance(1, true), 1);
  // A two-second stall is not raced through.
  EXPECT_EQ(pacer.advance(2 * kFlicksPerSecond, true), FramePacer::kMaxCatchUp);
  EXPECT_LT(pacer.owed(), kFrameFlicks);
}

TEST(FramePacer, NoFrameRunsAndNothingBuildsUpWhileNotRunning) {
  FramePacer pacer;
  pacer.advance(kFrameFlicks / 2, true);
  EXPECT_EQ(pacer.advance(10 * kFlicksPerSecond, false), 0);
  EXPECT_EQ(pacer.owed(), 0);
  EXPECT_EQ(pacer.advance(kFrameFlicks / 2, true), 0);
}

}  // namespace
}  // namespace bl::render
