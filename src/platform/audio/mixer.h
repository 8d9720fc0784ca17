#pragma once
// Mixes the synthesised clips into one mono stream: a voice per AudioSource at the source's volume and
// pitch times the listener's volume, summed with headroom, then a limiter, so however many sounds play at
// once the stream never goes past kMixCeiling. A backend for any device that pulls samples (the SDL
// window's), and for tests and tools that render the game's sound without a device. `mix` may run on the
// device's thread; everything else on the main thread.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace bl::audio {

// The loudest sample the mixer gives (-1 dBFS).
constexpr float kMixCeiling = 0.891f;
// The sum is taken down by this (-2.5 dB) before the limiter, so a loud clip over the driving sounds
// still fits and the limiter is left for pile-ups.
constexpr float kMixHeadroom = 0.75f;

class Mixer : public AudioBackend {
 public:
  Mixer();

  void play(AudioSourceId source, const std::string& clip, float volume, bool loop) override;
  void stop(AudioSourceId source) override;
  void set_listener_volume(float volume) override;
  void set_voice(AudioSourceId source, float volume, float pitch) override;
  float clip_length(const std::string& clip) const override;

  // Makes a clip now, so its first play does not wait for it (main thread).
  void prepare(const std::string& clip);
  // The next `n` samples at kSynthRate.
  void mix(float* out, std::size_t n);
  std::vector<float> mix(std::size_t n);

  // Voices sounding now (stopped ones fading out included).
  std::size_t voice_count();
  // The limiter's gain now: 1 when the mix fits as it is.
  float limiter_gain();

 private:
  struct Voice {
    const std::vector<float>* clip = nullptr;
    double position = 0;  // in samples of the clip
    float target = 1;     // volume × listener, where the gain is heading
    float gain = 0;       // now; moves to the target within a few ms, so changes do not click
    float pitch = 1;
    float volume = 1;
    bool loop = false;
    bool stopping = false;  // fading out, then gone
  };
  const std::vector<float>& clip(const std::string& name);

  std::map<std::string, std::vector<float>> clips_;  // filled on the main thread only
  std::mutex mutex_;
  std::map<AudioSourceId, Voice> voices_;
  float listener_ = 1;
  float limiter_ = 1;
};

}  // namespace bl::audio
