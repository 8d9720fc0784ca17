#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/clip_synth.h"

namespace bl::audio {
namespace {

float peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// The largest step between neighbouring samples: a click shows as a jump far above the sound's own.
float largest_step(const std::vector<float>& s) {
  float d = 0;
  for (std::size_t i = 1; i < s.size(); ++i) d = std::max(d, std::fabs(s[i] - s[i - 1]));
  return d;
}

TEST(Mixer, AVoiceIsItsClipAtItsVolumeTimesTheListenersWithHeadroomUntouchedWhenItFits) {
  const std::vector<float> horn = synthesize_clip("horn").samples;
  struct Case {
    float volume, listener;
  };
  for (Case c : {Case{1, 1}, Case{0.5f, 1}, Case{1, 0.25f}, Case{0.5f, 0.5f}}) {
    SCOPED_TRACE(std::to_string(c.volume) + " " + std::to_string(c.listener));
    Mixer m;
    m.set_listener_volume(c.listener);
    m.play(1, "horn", c.volume, false);
    const std::vector<float> out = m.mix(horn.size());
    for (std::size_t i = 0; i < horn.size(); i += 97)
      ASSERT_NEAR(out[i], horn[i] * c.volume * c.listener * kMixHeadroom, 1e-6f) << i;
    EXPECT_EQ(m.limiter_gain(), 1.0f);
    // A one-shot voice ends with its clip.
    EXPECT_EQ(m.voice_count(), 0u);
    EXPECT_EQ(peak(m.mix(100)), 0.0f);
  }
}

TEST(Mixer, TheListenerVolumeAndAStopFadeInAFewMillisecondsWithoutAClick) {
  Mixer m;
  m.play(1, "menu_music", 1, true);
  m.mix(4410);
  const float own_step = largest_step(m.mix(4410));

  m.set_listener_volume(0);
  std::vector<float> fade = m.mix(4410);
  EXPECT_LE(largest_step(fade), own_step * 1.5f);
  EXPECT_EQ(peak(std::vector<float>(fade.begin() + 450, fade.end())), 0.0f);  // silent within 10 ms
  EXPECT_EQ(m.voice_count(), 1u);  // muted, not stopped: it comes back
  m.set_listener_volume(1);
  EXPECT_GT(peak(m.mix(4410)), 0.05f);

  m.stop(1);
  fade = m.mix(4410);
  EXPECT_LE(largest_step(fade), own_step * 1.5f);
  EXPECT_EQ(peak(std::vector<float>(fade.begin() + 450, fade.end())), 0.0f);
  EXPECT_EQ(m.voice_count(), 0u);
}

TEST(Mixer, PitchPlaysFasterOrSlowerAndALoopNeverEnds) {
  const std::size_t length = synthesize_clip("door").samples.size();
  struct Case {
    float pitch;
    double lasts;  // in the clip's lengths
  };
  for (Case c : {Case{1, 1}, Case{2, 0.5}, Case{0.5f, 2}}) {
    SCOPED_TRACE(c.pitch);
    Mixer m;
    m.play(1, "door", 1, false);
    m.set_voice(1, 1, c.pitch);
    const auto due = static_cast<std::size_t>(static_cast<double>(length) * c.lasts);
    m.mix(due - 50);
    EXPECT_EQ(m.voice_count(), 1u);
    m.mix(100);
    EXPECT_EQ(m.voice_count(), 0u);
  }
  Mixer m;
  m.play(7, "engine", 1, true);
  m.set_voice(7, 1, 2.3f);
  for (int i = 0; i < 10; ++i) m.mix(kSynthRate / 2);
  EXPECT_EQ(m.voice_count(), 1u);
  // Across the loop's seam the note goes on as within it.
  EXPECT_GT(peak(m.mix(1000)), 0.05f);
}

// However many sounds pile up, the stream stays under the ceiling, and the limiter lets go once they end.
TEST(Mixer, NothingClipsWhenEverySoundPlaysAtOnce) {
  Mixer m;
  AudioSourceId id = 1;
  for (std::string_view name : known_clips())
    for (int copy = 0; copy < 3; ++copy) m.play(id++, std::string(name), 1, false);
  const std::vector<float> out = m.mix(kSynthRate);
  EXPECT_LE(peak(out), kMixCeiling + 1e-6f);
  EXPECT_GT(peak(out), kMixCeiling * 0.9f);  // loud, yet not squashed into silence
  EXPECT_LT(m.limiter_gain(), 1.0f);
  for (AudioSourceId i = 1; i < id; ++i) m.stop(i);
  m.mix(kSynthRate);
  EXPECT_GT(m.limiter_gain(), 0.99f);
}

TEST(Mixer, BadValuesAndUnknownIdsAreHarmless) {
  Mixer m;
  m.stop(42);
  m.set_voice(42, 1, 2);
  m.play(1, "horn", 5, false);  // clamped to 1
  m.set_voice(1, NAN, NAN);
  m.set_voice(1, 1, INFINITY);
  const std::vector<float> out = m.mix(4410);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  EXPECT_LE(peak(out), kMixCeiling);
  EXPECT_FLOAT_EQ(m.clip_length("horn"), 0.9f);
  EXPECT_FLOAT_EQ(m.clip_length("never made"), 1.0f);
}

// Clips made on the background thread are the clips made at once, whether asked for before the thread
// reaches them, while it makes them, or after; their lengths are known before any is played.
TEST(Mixer, ClipsMadeInTheBackgroundSoundAndLastAsThoseMadeAtOnce) {
  const auto& known = known_clips();
  const std::vector<std::string> all(known.begin(), known.end());
  // Asked for first, in the thread's own order and against it, and with nothing asked at all.
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "asked last to first" : "asked first to last");
    Mixer ahead;
    ahead.prepare_in_background(all);
    std::vector<std::string> order = all;
    if (reversed) std::reverse(order.begin(), order.end());
    for (const std::string& name : order) {
      SCOPED_TRACE(name);
      const std::vector<float> made = synthesize_clip(name).samples;
      EXPECT_FLOAT_EQ(ahead.clip_length(name), static_cast<float>(made.size()) / kSynthRate);
      Mixer now;
      ahead.play(1, name, 1, false);
      now.play(1, name, 1, false);
      ASSERT_EQ(ahead.mix(2000), now.mix(2000));
    }
  }
  Mixer left;  // ends while its thread may still be making clips
  left.prepare_in_background(all);
  EXPECT_FLOAT_EQ(left.clip_length("never made"), 1.0f);
}

}  // namespace
}  // namespace bl::audio
