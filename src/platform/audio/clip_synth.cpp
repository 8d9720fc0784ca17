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

// --- the level's sounds, each scaled to its loudness so none stands out (see docs/media.md) ---

// Fills `s` as a loop: a filter's state from the end carries into the start, so the seam is inaudible.
template <typename Sample>
void fill_loop(std::vector<float>& s, Sample sample) {
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = sample(i);
}

// Scales the clip so its loudest 100 ms reads `loudness_db`, but never peaks over kPeakCeiling.
std::vector<float> levelled(std::vector<float> s, float loudness_db) {
  const ClipLevels l = levels_of(s);
  if (l.loudness <= 0) return s;
  float gain = std::pow(10.0f, loudness_db / 20) / l.loudness;
  if (l.peak * gain > kPeakCeiling) gain = kPeakCeiling / l.peak;
  for (float& v : s) v *= gain;
  return s;
}

// A diesel at idle: 40 firings a second, each a knock ringing through the block, over a low hum of the
// firing's harmonics. Pitched up with the revs by the player; one second of whole cycles, so it loops.
std::vector<float> engine() {
  const float len = 1.0f, firing = 40;
  auto s = silence(len);
  const std::size_t n = s.size();
  Noise noise;
  const std::size_t period = static_cast<std::size_t>(kSynthRate / firing);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = t_of(i);
    float v = 0;
    for (int h = 1; h <= 10; ++h)
      v += std::sin(kTau * firing * static_cast<float>(h) * t) / std::pow(static_cast<float>(h), 0.9f);
    s[i] = 0.25f * v;
  }
  // Each firing, a little uneven, rings at 160 Hz and a rasp of noise; added round the loop.
  for (std::size_t k = 0; k * period < n; ++k) {
    const float strength = 0.8f + 0.2f * noise.next();
    for (std::size_t j = 0; j < period * 2; ++j) {
      const float t = t_of(j);
      const float ring =
          std::sin(kTau * 160 * t) * std::exp(-t * 90) + 0.3f * noise.next() * std::exp(-t * 250);
      s[(k * period + j) % n] += 0.9f * strength * ring;
    }
  }
  return levelled(std::move(s), -16);
}

// Tyres scrubbing on tarmac: a squeal near 1 kHz that wavers, over filtered hiss. Whole cycles of every
// part in its 1 s, so it loops.
std::vector<float> tyres() {
  auto s = silence(1.0f);
  Noise noise;
  float band = 0, low = 0;
  fill_loop(s, [&](std::size_t i) {
    const float t = t_of(i);
    const float squeal = std::sin(kTau * 1040 * t + 6.0f * std::sin(kTau * 3 * t)) +
                         0.4f * std::sin(kTau * 2080 * t + 12.0f * std::sin(kTau * 3 * t));
    low += 0.3f * (noise.next() - low);
    band += 0.2f * (low - band);
    return 0.6f * squeal * (0.75f + 0.25f * std::sin(kTau * 7 * t)) + 1.5f * (low - band);
  });
  return levelled(std::move(s), -18);
}

// Brakes: the hiss of the air brakes and a thin squeal of the shoes.
std::vector<float> brake() {
  auto s = silence(1.0f);
  Noise noise;
  float low = 0, lower = 0;
  fill_loop(s, [&](std::size_t i) {
    const float t = t_of(i);
    low += 0.5f * (noise.next() - low);
    lower += 0.1f * (low - lower);
    const float hiss = low - lower;
    return hiss + 0.25f * std::sin(kTau * 2300 * t) * (0.6f + 0.4f * std::sin(kTau * 5 * t));
  });
  return levelled(std::move(s), -20);
}

// A hit: a dull thud falling in pitch and a short crunch.
std::vector<float> bump() {
  const float len = 0.4f;
  auto s = silence(len);
  Noise noise;
  float low = 0, phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    phase += kTau * (45 + 50 * std::exp(-t * 25)) / kSynthRate;
    low += 0.15f * (noise.next() - low);
    const float v = std::sin(phase) * std::exp(-t * 11) + 1.5f * low * std::exp(-t * 40);
    s[i] = v * edge(t, len, 0.002f, 0.05f);
  }
  return levelled(std::move(s), -14);
}

// A bell note: partials a bell has, the high ones dying first.
float bell(float f, float t) {
  if (t < 0) return 0;
  const float partials[][3] = {{1, 1, 3}, {2.0f, 0.5f, 5}, {2.76f, 0.35f, 7}, {5.4f, 0.15f, 11}};
  float v = 0;
  for (const auto& p : partials) v += p[1] * std::sin(kTau * f * p[0] * t) * std::exp(-t * p[2]);
  return v * std::min(1.0f, t / 0.003f);
}

// Two falling notes: the bus stands right, the door may open.
std::vector<float> chime_ready() {
  const float len = 1.1f;
  auto s = silence(len);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    s[i] = (bell(1318.5f, t) + bell(1046.5f, t - 0.22f)) * edge(t, len, 0.001f, 0.1f);
  }
  return levelled(std::move(s), -15);
}

// Three rising notes, softer: everyone is on board (or off), the door closes.
std::vector<float> chime_all_in() {
  const float len = 1.2f;
  auto s = silence(len);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    s[i] =
        (bell(784.0f, t) + bell(987.8f, t - 0.14f) + bell(1174.7f, t - 0.28f)) * edge(t, len, 0.001f, 0.1f);
  }
  return levelled(std::move(s), -16);
}

// A warm note with a few harmonics, for the stingers.
float brass(float f, float t, float length) {
  if (t < 0 || t > length) return 0;
  float v = 0;
  for (int h = 1; h <= 5; ++h)
    v += std::sin(kTau * f * static_cast<float>(h) * t) / static_cast<float>(h * h);
  return v * edge(t, length, 0.015f, 0.06f);
}

// The level is done: a rising major arpeggio that lands on a held chord.
std::vector<float> success() {
  const float len = 1.8f;
  auto s = silence(len);
  const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    float v = 0;
    for (int k = 0; k < 4; ++k) v += brass(notes[k], t - 0.12f * static_cast<float>(k), 0.18f);
    const float held = t - 0.5f;
    if (held > 0)
      for (float f : {523.3f, 659.3f, 784.0f}) v += 0.6f * brass(f, held, 1.25f) * std::exp(-held * 1.5f);
    s[i] = v * edge(t, len, 0.002f, 0.1f);
  }
  return levelled(std::move(s), -13);
}

// The level is lost: three notes sliding down a semitone each, the last one drooping with a waver.
std::vector<float> failure() {
  const float len = 1.7f;
  auto s = silence(len);
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = t_of(i);
    const int step = std::min(3, static_cast<int>(t / 0.3f));
    float f = 392.0f * std::pow(0.944f, static_cast<float>(step));
    const float last = t - 0.9f;
    if (last > 0) f *= (1 - 0.04f * last) * (1 + 0.012f * std::sin(kTau * 6 * last));
    phase += kTau * f / kSynthRate;
    float v = 0;
    for (int h = 1; h <= 7; h += 2) v += std::sin(phase * static_cast<float>(h)) / static_cast<float>(h);
    const float in_note = step < 3 ? t - 0.3f * static_cast<float>(step) : last;
    const float note_len = step < 3 ? 0.3f : 0.8f;
    s[i] = v * edge(in_note, note_len, 0.01f, step < 3 ? 0.05f : 0.3f) * edge(t, len, 0.002f, 0.05f);
  }
  return levelled(std::move(s), -13);
}

// A street a block away: the rumble of traffic that swells and fades, and now and then a bird. Eight
// seconds of whole cycles, so it loops.
std::vector<float> city() {
  const float len = 8.0f;
  auto s = silence(len);
  Noise noise;
  float low = 0, lower = 0;
  fill_loop(s, [&](std::size_t i) {
    const float t = t_of(i);
    low += 0.02f * (noise.next() - low);
    lower += 0.05f * (low - lower);
    const float swell = 0.7f + 0.2f * std::sin(kTau * t / 8) + 0.1f * std::sin(kTau * 3 * t / 8 + 1);
    return 6.0f * lower * swell;
  });
  // Birds: short chirps, falling in pitch, at fixed moments.
  for (float at : {0.7f, 0.85f, 3.1f, 5.4f, 5.55f, 5.7f}) {
    const std::size_t from = static_cast<std::size_t>(at * kSynthRate);
    float phase = 0;
    for (std::size_t j = 0; j < kSynthRate / 12; ++j) {
      const float t = t_of(j);
      phase += kTau * (4200 - 12000 * t) / kSynthRate;
      s[(from + j) % s.size()] += 0.06f * std::sin(phase) * std::sin(kTau * 6 * t);
    }
  }
  return levelled(std::move(s), -24);
}

}  // namespace

ClipLevels levels_of(const std::vector<float>& samples) {
  ClipLevels l;
  double sum = 0;
  for (float v : samples) {
    l.peak = std::max(l.peak, std::fabs(v));
    sum += static_cast<double>(v) * v;
  }
  if (samples.empty()) return l;
  l.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
  // The loudest 100 ms, in steps of 10 ms (a clip shorter than that, over its whole length).
  const std::size_t window = std::min<std::size_t>(samples.size(), kSynthRate / 10), hop = kSynthRate / 100;
  for (std::size_t from = 0; from + window <= samples.size(); from += hop) {
    double w = 0;
    for (std::size_t i = from; i < from + window; ++i) w += static_cast<double>(samples[i]) * samples[i];
    l.loudness = std::max(l.loudness, static_cast<float>(std::sqrt(w / static_cast<double>(window))));
  }
  return l;
}

float to_db(float level) {
  return level > 0 ? 20 * std::log10(level) : -200.0f;
}

const std::vector<std::string_view>& known_clips() {
  static const std::vector<std::string_view> names = {
      "horn", "door",        "click",        "menu_music", "engine",  "tyres", "brake",
      "bump", "chime_ready", "chime_all_in", "success",    "failure", "city"};
  return names;
}

bool is_known_clip(std::string_view name) {
  const auto& names = known_clips();
  return std::find(names.begin(), names.end(), name) != names.end();
}

SynthClip synthesize_clip(std::string_view name) {
  if (name == "horn") return {horn(), false};
  if (name == "door") return {door(), false};
  if (name == "click") return {click(), false};
  if (name == "menu_music") return {menu_music(), true};
  if (name == "engine") return {engine(), true};
  if (name == "tyres") return {tyres(), true};
  if (name == "brake") return {brake(), true};
  if (name == "bump") return {bump(), false};
  if (name == "chime_ready") return {chime_ready(), false};
  if (name == "chime_all_in") return {chime_all_in(), false};
  if (name == "success") return {success(), false};
  if (name == "failure") return {failure(), false};
  if (name == "city") return {city(), true};
  return {tone(), false};
}

}  // namespace bl::audio
