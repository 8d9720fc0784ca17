#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/service_scope.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"

namespace bl {
namespace {

// Records what reaches the device; clips named "long" last 3 s, "tick" 0.05 s (a click), others 1 s.
struct FakeBackend : AudioBackend {
  std::vector<std::string>* calls;
  explicit FakeBackend(std::vector<std::string>& c) : calls(&c) {}
  void play(AudioSourceId, const std::string& clip, float volume, bool loop) override {
    calls->push_back("play " + clip + " " + std::to_string(volume).substr(0, 4) + (loop ? " loop" : ""));
  }
  void stop(AudioSourceId) override { calls->push_back("stop"); }
  void set_listener_volume(float v) override {
    calls->push_back("listener " + std::to_string(v).substr(0, 4));
  }
  void set_voice(AudioSourceId, float volume, float pitch) override {
    voices.push_back(std::to_string(volume).substr(0, 4) + " " + std::to_string(pitch).substr(0, 4));
  }
  float clip_length(const std::string& clip) const override {
    return clip == "long" ? 3.0f : clip == "tick" ? 0.05f : 1.0f;
  }
  std::vector<std::string> voices;  // set_voice calls, apart from the others
};

class AudioTest : public ::testing::Test {
 protected:
  void TearDown() override { audio::set_listener_volume(1); }
  AudioSource& source(std::string clip, bool loop = false) {
    auto& s = w.create_object("Speaker").add_component<AudioSource>();
    s.clip = std::move(clip);
    s.loop = loop;
    return s;
  }
  World w;
};

TEST_F(AudioTest, EveryPlayCountsAndRestarts) {
  AudioSource& s = source("horn");
  EXPECT_EQ(s.play_count(), 0);
  s.Play();
  w.step_frames(30);
  s.Play();
  EXPECT_EQ(s.play_count(), 2);
  w.step_frames(50);  // 0.83 s after the restart: still within the second play
  EXPECT_TRUE(s.isPlaying());
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.play_count(), 2);
}

TEST_F(AudioTest, OneShotPlaysForItsLengthOfUnscaledTimeAndALoopUntilStopped) {
  std::vector<std::string> calls;
  ServiceScope sound;
  set_audio_backend(sound, std::make_unique<FakeBackend>(calls));
  AudioSource& once = source("long");
  AudioSource& looped = source("engine", true);
  once.Play();
  looped.Play();
  w.clock().set_time_scale(0);  // a paused game does not freeze its sounds
  w.step_frames(179);
  EXPECT_TRUE(once.isPlaying());
  w.step_frames(2);
  EXPECT_FALSE(once.isPlaying());
  w.step_frames(600);
  EXPECT_TRUE(looped.isPlaying());
  looped.Stop();
  EXPECT_FALSE(looped.isPlaying());
  EXPECT_EQ(calls,
            (std::vector<std::string>{"listener 1.00", "play long 1.00", "play engine 1.00 loop", "stop"}));
}

// The engine note is one looping source whose volume and pitch the game moves every frame: a playing
// source passes each change on once, and a stopped one leaves the backend alone.
TEST_F(AudioTest, APlayingSourcePassesChangedVolumeAndPitchOnOnce) {
  std::vector<std::string> calls;
  ServiceScope sound;
  auto backend = std::make_unique<FakeBackend>(calls);
  FakeBackend& fake = *backend;
  set_audio_backend(sound, std::move(backend));
  AudioSource& s = source("engine", true);
  s.pitch = 1.5f;
  s.Play();  // a pitch other than 1 goes with the play
  EXPECT_EQ(fake.voices, (std::vector<std::string>{"1.00 1.50"}));
  w.step_frames(3);
  EXPECT_EQ(fake.voices.size(), 1u);
  s.volume = 0.25f;
  s.pitch = 2;
  w.step_frames(3);
  s.volume = 7;  // clamped as Play clamps it
  w.step_frames(1);
  EXPECT_EQ(fake.voices, (std::vector<std::string>{"1.00 1.50", "0.25 2.00", "1.00 2.00"}));
  s.Stop();
  s.volume = 0.5f;
  w.step_frames(2);
  EXPECT_EQ(fake.voices.size(), 3u);
  EXPECT_EQ(calls.back(), "stop");
}

TEST_F(AudioTest, PlayOnAwakeStartsOnTheFirstEnableOnly) {
  Object& o = w.create_object("Off");
  o.set_active(false);
  auto& s = o.add_component<AudioSource>();
  s.playOnAwake = true;
  EXPECT_EQ(s.play_count(), 0);
  o.set_active(true);
  EXPECT_TRUE(s.isPlaying());
  o.set_active(false);
  EXPECT_FALSE(s.isPlaying());  // disabling silences it
  o.set_active(true);
  EXPECT_EQ(s.play_count(), 1);
}

// A button that leaves the scene takes its click's source with it: a click plays out, anything longer
// or looping is cut as its source goes, and Stop cuts even a click.
TEST_F(AudioTest, AClickPlaysOutWhenItsSourceGoesAndLongerSoundsAreCut) {
  struct Case {
    const char* clip;
    bool loop;
    bool destroy;  // else switched off
    bool cut;
  };
  for (const Case& c :
       {Case{"tick", false, true, false}, Case{"tick", false, false, false}, Case{"tick", true, true, true},
        Case{"horn", false, true, true}, Case{"long", false, false, true}}) {
    SCOPED_TRACE(std::string(c.clip) + (c.loop ? " looping" : "") + (c.destroy ? ", destroyed" : ", off"));
    std::vector<std::string> calls;
    ServiceScope device;
    set_audio_backend(device, std::make_unique<FakeBackend>(calls));
    AudioSource& s = source(c.clip, c.loop);
    Object& o = s.object();
    s.Play();
    if (c.destroy) {
      w.destroy(o);
    } else {
      o.set_active(false);
    }
    w.step_frames(1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop"), c.cut ? 1 : 0);
    if (!c.destroy) {
      EXPECT_FALSE(s.isPlaying());
    }
  }
  std::vector<std::string> calls;
  ServiceScope device;
  set_audio_backend(device, std::make_unique<FakeBackend>(calls));
  AudioSource& s = source("tick");
  s.Play();
  s.Stop();
  EXPECT_EQ(calls.back(), "stop");
}

TEST_F(AudioTest, ListenerVolumeDefaultsToOneAndIsClamped) {
  EXPECT_EQ(audio::listener_volume(), 1.0f);
  struct Case {
    float given, expected;
  };
  for (Case c : {Case{0.25f, 0.25f}, Case{-1, 0}, Case{2, 1}, Case{INFINITY, 1}, Case{NAN, 1}}) {
    audio::set_listener_volume(c.given);
    EXPECT_EQ(audio::listener_volume(), c.expected) << c.given;
  }
}

TEST_F(AudioTest, ListenerVolumeReachesTheBackendAndANewBackendGetsIt) {
  std::vector<std::string> calls;
  audio::set_listener_volume(0.5f);
  ServiceScope sound;
  set_audio_backend(sound, std::make_unique<FakeBackend>(calls));
  audio::set_listener_volume(0.75f);
  EXPECT_EQ(calls, (std::vector<std::string>{"listener 0.50", "listener 0.75"}));
}

TEST_F(AudioTest, RegisteredFieldsAndOperations) {
  TypeRegistry reg;
  register_audio_types(reg);
  const TypeInfo* t = reg.find("AudioSource");
  ASSERT_TRUE(t);
  for (const char* f : {"clip", "volume", "loop", "playOnAwake", "pitch"}) EXPECT_TRUE(t->field(f)) << f;
  Object& o = w.create_object("Speaker");
  auto& s = o.add_component<AudioSource>();
  EXPECT_TRUE(reg.call(o, "AudioSource", "Play", {}));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(reg.call(o, "AudioSource", "Stop", {}));
  EXPECT_FALSE(s.isPlaying());
}

}  // namespace
}  // namespace bl
