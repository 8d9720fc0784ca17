#pragma once
// Mixes the synthesised clips into one mono stream: a voice per AudioSource at the source's volume and
// pitch times the listener's volume, summed with headroom, then a limiter, so however many sounds play at
// once the stream never goes past kMixCeiling. A backend for any device that pulls samples (the SDL
// window's), and for tests and tools that render the game's sound without a device. `mix` may run on the
// device's thread; everything else on the main thread.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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
  ~Mixer() override;

  void play(AudioSourceId source, const std::string& clip, float volume, bool loop) override;
  void stop(AudioSourceId source) override;
  void set_listener_volume(float volume) override;
  void set_voice(AudioSourceId source, float volume, float pitch) override;
  float clip_length(const std::string& clip) const override;

  // Makes a clip now, so its first play does not wait for it (main thread).
  void prepare(const std::string& clip);
  // Makes these clips in order on a thread of its own, so neither the window's first frames nor the
  // first play of each waits for all of them: a clip asked for before the thread reaches it is made by
  // the asker, one the thread is making is waited for. Once, before any clip is asked for.
  void prepare_in_background(std::vector<std::string> clips);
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
  // Waits for a clip the background thread has taken on and gives its samples; false when it has not.
  bool take_made_ahead(const std::string& name, std::vector<float>& out) const;

  std::map<std::string, std::vector<float>> clips_;  // filled on the main thread only
  // What the background thread makes and has made, until the main thread takes it into clips_.
  mutable std::mutex ahead_mutex_;
  mutable std::condition_variable ahead_made_;
  std::set<std::string> ahead_list_;     // what the background thread was given
  std::set<std::string> ahead_claimed_;  // taken on, by either thread
  mutable std::map<std::string, std::vector<float>> ahead_made_clips_;
  std::atomic<bool> ahead_stop_{false};
  std::thread ahead_;
  std::mutex mutex_;
  std::map<AudioSourceId, Voice> voices_;
  float listener_ = 1;
  float limiter_ = 1;
};

}  // namespace bl::audio
