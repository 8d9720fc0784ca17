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

float largest_step(const std::vector<float>& s) {
  float d = 0;
  for (std::size_t i = 1; i < s.size(); ++i) d = std::max(d, std::fabs(s[i] - s[i - 1]));
  return d;
}

// The level's sounds sit at one loudness (the loudest 100 ms) by their part in the mix: what the player
// must notice near the horn and the door, the loops it drives with under them, the city further back.
// None peaks over the ceiling, so a few at once still fit the mixer; each is made the same every time.
TEST(ClipSynth, TheLevelsSoundsAreBalancedAndLoopWithoutASeam) {
  struct Case {
    const char* name;
    bool loops;
    float min_db, max_db;
  };
  const Case cases[] = {
      {"bump", false, -17, -11},    {"chime_ready", false, -17, -11}, {"chime_all_in", false, -18, -12},
      {"success", false, -16, -10}, {"failure", false, -16, -10},     {"engine", true, -19, -13},
      {"tyres", true, -21, -15},    {"brake", true, -23, -17},        {"city", true, -28, -20},
  };
  const float horn = to_db(levels_of(synthesize_clip("horn").samples).loudness);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(is_known_clip(c.name));
    const SynthClip clip = synthesize_clip(c.name);
    ASSERT_FALSE(clip.samples.empty());
    EXPECT_EQ(clip.loops_cleanly, c.loops);
    const ClipLevels l = levels_of(clip.samples);
    EXPECT_LE(l.peak, kPeakCeiling + 1e-6f);
    EXPECT_GE(to_db(l.loudness), c.min_db);
    EXPECT_LE(to_db(l.loudness), c.max_db);
    // Nothing in front sits more than 6 dB off the horn the player already knows.
    if (c.loops) {
      // Across the seam the wave moves no more than it does within the clip.
      EXPECT_LE(std::fabs(clip.samples.back() - clip.samples.front()), largest_step(clip.samples));
    } else {
      EXPECT_LT(std::fabs(to_db(l.loudness) - horn), 6.0f);
      EXPECT_LT(std::fabs(clip.samples.front()), 0.01f);
      EXPECT_LT(std::fabs(clip.samples.back()), 0.01f);
    }
    EXPECT_EQ(synthesize_clip(c.name).samples, clip.samples);
  }
}

TEST(ClipSynth, LevelsOfKnownSignals) {
  std::vector<float> sine(kSynthRate);
  for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5f * std::sin(6.2831853f * 441 * i / kSynthRate);
  ClipLevels l = levels_of(sine);
  EXPECT_NEAR(l.peak, 0.5f, 1e-3);
  EXPECT_NEAR(l.rms, 0.5f / std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(l.loudness, l.rms, 1e-3);
  // A short burst in a long silence: quiet on average, loud where it is.
  std::vector<float> burst(kSynthRate, 0.0f);
  std::fill(burst.begin() + 4410, burst.begin() + 4410 + kSynthRate / 10, 0.25f);  // on the 10 ms grid
  l = levels_of(burst);
  EXPECT_NEAR(l.loudness, 0.25f, 1e-3);
  EXPECT_NEAR(l.rms, 0.25f / std::sqrt(10.0f), 1e-3);
  // Shorter than the window: over the whole clip.
  EXPECT_NEAR(levels_of(std::vector<float>(100, 0.5f)).loudness, 0.5f, 1e-6);
  EXPECT_EQ(levels_of({}).peak, 0.0f);
  EXPECT_NEAR(to_db(0.5f), -6.02f, 0.01f);
  EXPECT_LT(to_db(0), -100);
}

}  // namespace
}  // namespace bl::audio
