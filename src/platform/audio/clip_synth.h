#pragma once
// The game's sounds, made in code at start-up: no sound file comes from elsewhere. Mono float samples
// from -1 to 1.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl::audio {

constexpr int kSynthRate = 44100;
// No clip made here peaks above this (-3 dBFS), so a few at once still fit under the mixer's limit.
constexpr float kPeakCeiling = 0.708f;

struct SynthClip {
  std::vector<float> samples;
  bool loops_cleanly = false;  // made to be played as a loop
};

// The clips the scenes and the sound managers name, and a short tone for any other name.
SynthClip synthesize_clip(std::string_view name);
bool is_known_clip(std::string_view name);
const std::vector<std::string_view>& known_clips();

// How loud some samples are: the highest sample, the RMS over all of them, and the RMS of their loudest
// 100 ms (what a listener hears as the sound's loudness; over the whole clip when it is shorter).
struct ClipLevels {
  float peak = 0;
  float rms = 0;
  float loudness = 0;
};
ClipLevels levels_of(const std::vector<float>& samples);
// 20·log10(level); a very low number for silence.
float to_db(float level);

}  // namespace bl::audio
