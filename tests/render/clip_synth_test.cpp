#include "platform/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace bl::audio {
namespace {

TEST(ClipSynth, EveryClipTheScenesNameIsMadeAudibleAndWithinRange) {
  for (const char* name : {"horn", "door", "click", "menu_music"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(is_known_clip(name));
    SynthClip c = synthesize_clip(name);
    ASSERT_FALSE(c.samples.empty());
    float peak = 0;
    for (float s : c.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    // No click at either end.
    EXPECT_LT(std::fabs(c.samples.front()), 0.01f);
    EXPECT_LT(std::fabs(c.samples.back()), 0.01f);
  }
  EXPECT_TRUE(synthesize_clip("menu_music").loops_cleanly);
  EXPECT_FALSE(is_known_clip("bells"));
  EXPECT_FALSE(synthesize_clip("bells").samples.empty());
}

}  // namespace
}  // namespace bl::audio
