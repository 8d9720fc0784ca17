#pragma once
// The game's sounds, made in code at start-up: no sound file comes from elsewhere. Mono float samples
// from -1 to 1.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl::audio {

constexpr int kSynthRate = 44100;

struct SynthClip {
  std::vector<float> samples;
  bool loops_cleanly = false;  // made to be played as a loop
};

// The clips the scenes name (horn, door, click, menu_music) and a short tone for any other name.
SynthClip synthesize_clip(std::string_view name);
bool is_known_clip(std::string_view name);

}  // namespace bl::audio
