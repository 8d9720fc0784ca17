#pragma once
// Where sounds actually go. The engine talks to one backend at a time; the silent one is used until the
// window installs a real device. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace bl {

class ServiceScope;

// Identifies one AudioSource to the backend for as long as the source lives.
using AudioSourceId = std::uint64_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // (Re)starts `source` with `clip`; a source plays one clip at a time.
  virtual void play(AudioSourceId source, const std::string& clip, float volume, bool loop) = 0;
  virtual void stop(AudioSourceId source) = 0;
  virtual void set_listener_volume(float volume) = 0;
  // A playing source's volume (0..1) and pitch (1 as made; 2 an octave up, and twice as fast) changed.
  // A backend that cannot follow keeps what `play` gave it.
  virtual void set_voice(AudioSourceId /*source*/, float /*volume*/, float /*pitch*/) {}
  // Seconds a clip lasts; sources use it to tell when a one-shot clip has finished.
  virtual float clip_length(const std::string& /*clip*/) const { return 1.0f; }
};

// Makes no sound; every clip lasts one second.
class SilentAudioBackend : public AudioBackend {
 public:
  void play(AudioSourceId, const std::string&, float, bool) override {}
  void stop(AudioSourceId) override {}
  void set_listener_volume(float) override {}
};

// nullptr puts the silent backend back. The new backend gets the current listener volume.
void set_audio_backend(std::unique_ptr<AudioBackend> backend);
// The same until `scope` ends; then the silent one is back.
void set_audio_backend(ServiceScope& scope, std::unique_ptr<AudioBackend> backend);
AudioBackend& audio_backend();

}  // namespace bl
