#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bl::audio {

namespace {

constexpr float kTau = 6.2831853f;

std::vector<float> silence(float seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * kSynthRate), 0.0f);
}

float t_of(std::size_t i) {
  return static_cast<float>(i) / kSynthRate;
}

// A soft-edged envelope so no clip starts or ends with a click.
float edge(float t, float length, float attack, float release) {
  return std::clamp(std::min(t / attack, (length - t) / release), 0.0f, 1.0f);
}

struct Noise {
  std::uint32_t state = 0x9E3779B9u;
  float next() {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

std::vector<float> horn() {
  const float len = 0.9f;
  auto s = silence(len);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    float v = 0;
    // Two reeds a third apart, rich in odd harmonics like a bus's air horn.
    for (float f : {311.0f, 392.0f})
      for (int h = 1; h <= 7; h += 2)
        v += std::sin(kTau * f * static_cast<float>(h) * t) / static_cast<float>(h);
    s[i] = 0.22f * v * edge(t, len, 0.02f, 0.08f);
  }
  return s;
}

std::vector<float> door() {
  const float len = 0.8f;
  auto s = silence(len);
  Noise noise;
  float low = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    low += 0.08f * (noise.next() - low);  // a hiss of air, filtered
    float v = low * 2.5f * std::exp(-t * 3.0f);
    if (t > 0.55f) v += 0.6f * std::sin(kTau * 70 * t) * std::exp(-(t - 0.55f) * 18);  // the door's thud
    s[i] = std::clamp(v, -1.0f, 1.0f) * edge(t, len, 0.01f, 0.05f);
  }
  return s;
}

std::vector<float> click() {
  const float len = 0.05f;
  auto s = silence(len);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    s[i] = 0.5f * std::sin(kTau * 1800 * t) * std::exp(-t * 120) * edge(t, len, 0.001f, 0.005f);
  }
  return s;
}

// Eight bars of a light four-chord loop; a whole number of beats, so it loops without a seam.
std::vector<float> menu_music() {
  const float bpm = 112, beat = 60 / bpm;
  const int beats = 32;
  const float len = beat * beats;
  auto s = silence(len);
  const float chords[4][3] = {
      {261.6f, 329.6f, 392.0f}, {220.0f, 261.6f, 329.6f}, {174.6f, 220.0f, 261.6f}, {196.0f, 246.9f, 293.7f}};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    const int b = static_cast<int>(t / beat);
    const float in_beat = t - static_cast<float>(b) * beat;
    const float* chord = chords[(b / 8) % 4];
    float v = 0;
    for (int k = 0; k < 3; ++k) v += 0.07f * std::sin(kTau * chord[k] * t);  // pad
    const float arp = chord[b % 3] * 2;
    v += 0.16f * std::sin(kTau * arp * t) * std::exp(-in_beat * 6);  // plucked arpeggio
    v += 0.14f * std::sin(kTau * chord[0] / 2 * t) * std::exp(-in_beat * 3) *
         (b % 2 == 0 ? 1.0f : 0.6f);  // bass
    s[i] = v * edge(t, len, 0.005f, 0.005f);
  }
  return s;
}

std::vector<float> tone() {
  const float len = 0.2f;
  auto s = silence(len);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    s[i] = 0.3f * std::sin(kTau * 660 * t) * edge(t, len, 0.01f, 0.08f);
  }
  return s;
}

}  // namespace

bool is_known_clip(std::string_view name) {
  return name == "horn" || name == "door" || name == "click" || name == "menu_music";
}

SynthClip synthesize_clip(std::string_view name) {
  if (name == "horn") return {horn(), false};
  if (name == "door") return {door(), false};
  if (name == "click") return {click(), false};
  if (name == "menu_music") return {menu_music(), true};
  return {tone(), false};
}

}  // namespace bl::audio
