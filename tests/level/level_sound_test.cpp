// The level as it sounds: level 1 played by the autopilot into the mixer, with no device, written to
// level1_mix.wav beside the test (to listen to) and held to the levels a player should hear. The sounds
// follow the game and the saved sound switch; they never change what happens in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/autopilot_run.h"
#include "autopilot/autopilot.h"
#include "level/game_play_sound_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/audio/mixer.h"
#include "progress/progress.h"
#include "support/shipped_game.h"

using namespace busline;

namespace {

using bl::audio::kSynthRate;
using bl::audio::to_db;

constexpr std::size_t kFrameSamples = kSynthRate / 60;

void write_wav(const std::string& path, const std::vector<float>& samples) {
  std::ofstream f(path, std::ios::binary);
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  f << "RIFF";
  put(36 + data, 4);
  f << "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(kSynthRate, 4), put(kSynthRate * 2, 4), put(2, 2), put(16, 2);
  f << "data";
  put(data, 4);
  for (float s : samples)
    put(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))),
        2);
}

// What one level played into the mixer gave.
struct Heard {
  std::vector<float> mix;
  bool completed = false;
  float min_pitch = 10, max_pitch = 0, max_tyres = 0, max_brakes = 0;
  int limited_frames = 0;  // frames that ended with the limiter holding the mix down
  int stop_chimes = 0, all_in_chimes = 0, successes = 0, failures = 0, clicks = 0, doors = 0;
};

int plays(const bl::Handle<bl::AudioSource>& s) {
  return s.get() ? s.get()->play_count() : 0;
}

// Level 1 with bus 1, the sound switch as given; `frames` > 0 stops it early. Two seconds more after
// the end, for the stinger.
Heard play_level_one(bool sound_on, int frames = 0) {
  ShippedGame game(std::string("level-sound-") + (sound_on ? "on" : "off"));
  EXPECT_EQ(game.build_error, "");
  if (progress::music_on() != sound_on) progress::toggle_music();
  bl::ServiceScope device;
  auto owned = std::make_unique<bl::audio::Mixer>();
  bl::audio::Mixer& mixer = *owned;
  bl::set_audio_backend(device, std::move(owned));
  autopilot::Autopilot pilot(game.world());

  Heard h;
  auto listen = [&] {
    const std::vector<float> frame = mixer.mix(kFrameSamples);
    h.mix.insert(h.mix.end(), frame.begin(), frame.end());
    if (mixer.limiter_gain() < 0.99f) ++h.limited_frames;
    const GamePlaySoundManager* sound = GamePlaySoundManager::Instance();
    if (!sound) return;
    const bl::audio::VehicleSoundLevels& l = sound->bus_levels();
    h.min_pitch = std::min(h.min_pitch, l.enginePitch);
    h.max_pitch = std::max(h.max_pitch, l.enginePitch);
    h.max_tyres = std::max(h.max_tyres, l.tyreVolume);
    h.max_brakes = std::max(h.max_brakes, l.brakeVolume);
    // Counted on this scene's sources, which are fresh for each level.
    h.stop_chimes = plays(sound->stopReadySound);
    h.all_in_chimes = plays(sound->allInSound);
    h.successes = plays(sound->successSound);
    h.failures = plays(sound->failureSound);
    h.clicks = plays(sound->clickSound);
    h.doors = plays(sound->doorSound);
  };
  int left = frames;
  std::ostringstream out;
  const auto results = busline::play_levels(game.world(), pilot,
                                            {{1}, 1, listen, [&] { return frames <= 0 || left-- > 0; }}, out);
  h.completed = !results.empty() && results.front().completed;
  if (frames <= 0)
    for (int i = 0; i < 120; ++i) {
      game.world().step();
      listen();
    }
  return h;
}

// A second's loudness, in dB, for each whole second of the mix.
std::vector<float> seconds_rms(const std::vector<float>& mix) {
  std::vector<float> out;
  for (std::size_t from = 0; from + kSynthRate <= mix.size(); from += kSynthRate)
    out.push_back(to_db(
        bl::audio::levels_of(std::vector<float>(mix.begin() + from, mix.begin() + from + kSynthRate)).rms));
  return out;
}

TEST(LevelSound, LevelOneSoundsEveryEventWithinItsLevelsAndNeverClips) {
  const Heard h = play_level_one(true);
  ASSERT_TRUE(h.completed);
  write_wav("level1_mix.wav", h.mix);
  const bl::audio::ClipLevels l = bl::audio::levels_of(h.mix);
  const std::vector<float> seconds = seconds_rms(h.mix);
  const float quietest = *std::min_element(seconds.begin(), seconds.end());
  const float loudest = *std::max_element(seconds.begin(), seconds.end());
  std::cout << "level 1 mix: " << h.mix.size() / kSynthRate << " s, peak " << to_db(l.peak) << " dBFS, RMS "
            << to_db(l.rms) << " dBFS, loudest 100 ms " << to_db(l.loudness) << " dBFS, seconds from "
            << quietest << " to " << loudest << " dBFS RMS; engine pitch " << h.min_pitch << " to "
            << h.max_pitch << ", tyres up to " << h.max_tyres << ", brakes up to " << h.max_brakes << "; "
            << h.stop_chimes << " stop chimes, " << h.all_in_chimes << " all-in chimes, " << h.doors
            << " doors, " << h.clicks << " clicks, " << h.successes << " success; the limiter held "
            << h.limited_frames << " of " << h.mix.size() / kFrameSamples << " frames\n";

  EXPECT_LE(l.peak, bl::audio::kMixCeiling + 1e-6f);
  // Heard all through (the city never stops), never loud enough to tire, no second far off the others.
  EXPECT_GT(quietest, -40);
  EXPECT_LT(loudest, -10);
  EXPECT_GT(to_db(l.rms), -30);
  EXPECT_LT(to_db(l.rms), -14);
  EXPECT_LT(loudest - quietest, 20);

  // The limiter is a guard, not the mix: the sounds fit on their own nearly all the time.
  EXPECT_LT(h.limited_frames, static_cast<int>(h.mix.size() / kFrameSamples / 20));

  // Every stop chimes when the bus stands right and when the door closes; the door sounds as it always
  // did, opening and closing at each stop.
  EXPECT_GE(h.stop_chimes, 1);
  EXPECT_EQ(h.all_in_chimes, h.stop_chimes);
  EXPECT_EQ(h.doors, 2 * h.stop_chimes);
  EXPECT_EQ(h.successes, 1);
  EXPECT_EQ(h.failures, 0);
  EXPECT_GE(h.clicks, 1);  // the objective's OK
  // The engine went through its range, the brakes were heard.
  EXPECT_LT(h.min_pitch, 1.1f);
  EXPECT_GT(h.max_pitch, 1.6f);
  EXPECT_GT(h.max_brakes, 0.1f);
}

TEST(LevelSound, TheSoundSwitchOffSilencesTheWholeLevel) {
  const Heard h = play_level_one(false, 20 * 60);
  ASSERT_GE(h.mix.size(), static_cast<std::size_t>(20 * kSynthRate));
  EXPECT_EQ(bl::audio::levels_of(h.mix).peak, 0.0f);
  EXPECT_GT(h.max_pitch, 1.0f);  // the engine was running all the same
}

}  // namespace
