#pragma once
// A sound on an object. Without a real backend nothing is heard, but play state and counts still hold,
// so scripts and tests can check them headless.

#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/core/component.h"

namespace bl {

class TypeRegistry;

// A playing one-shot clip no longer than this is left to finish when its source is disabled or
// destroyed (Stop still cuts it).
inline constexpr float kRingOutSeconds = 0.25f;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  std::string clip;  // a clip name the backend knows
  float volume = 1;  // 0..1
  bool loop = false;
  bool playOnAwake = false;  // starts playing when first enabled
  float pitch = 1;           // 1 as made; a playing source follows changes to it and to `volume`

  void Play();  // (re)starts the clip; counts a play
  void Stop();
  // A looping clip plays until stopped; a one-shot one for the clip's length of unscaled time.
  bool isPlaying() const;
  // Plays since this component was made (scenes make fresh components, so per scene load).
  int play_count() const { return play_count_; }
  AudioSourceId id() const { return id_; }

  void on_enable() override;
  void on_disable() override;
  // Passes a changed volume or pitch on to the sound that plays.
  void update() override;

 private:
  double now() const;

  AudioSourceId id_;
  int play_count_ = 0;
  bool playing_ = false;
  bool awoken_ = false;
  double started_at_ = 0;  // unscaled seconds
  float length_ = 0;
  float sent_volume_ = 1, sent_pitch_ = 1;  // what the backend was last told
};

// "AudioSource": fields clip, volume, loop, playOnAwake, pitch; operations Play, Stop.
void register_audio_types(TypeRegistry& registry);

}  // namespace bl
