#include "platform/audio/sdl_audio_backend.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/audio/clip_synth.h"
#include "platform/core/log.h"

namespace bl {

namespace {

struct Voice {
  const std::vector<float>* clip = nullptr;
  std::size_t position = 0;
  float volume = 1;
  bool loop = false;
};

class SdlAudioBackend : public AudioBackend {
 public:
  ~SdlAudioBackend() override {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Makes the scenes' clips up front, so the first horn does not wait for its synthesis.
  void start(SDL_AudioDeviceID device) {
    device_ = device;
    for (const char* name : {"horn", "door", "click", "menu_music"}) clip(name);
    SDL_PauseAudioDevice(device_, 0);
  }

  void play(AudioSourceId source, const std::string& name, float volume, bool loop) override {
    const std::vector<float>* c = &clip(name);
    std::lock_guard lock(mutex_);
    voices_[source] = Voice{c, 0, std::clamp(volume, 0.0f, 1.0f), loop};
  }
  void stop(AudioSourceId source) override {
    std::lock_guard lock(mutex_);
    voices_.erase(source);
  }
  void set_listener_volume(float volume) override {
    std::lock_guard lock(mutex_);
    listener_ = std::clamp(volume, 0.0f, 1.0f);
  }
  float clip_length(const std::string& name) const override {
    auto it = clips_.find(name);
    if (it == clips_.end()) return 1.0f;
    return static_cast<float>(it->second.size()) / audio::kSynthRate;
  }

  static void callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioBackend*>(self)->mix(reinterpret_cast<float*>(stream),
                                             static_cast<std::size_t>(bytes) / sizeof(float));
  }

 private:
  // Made once per name; unknown names get a short tone, with one warning.
  const std::vector<float>& clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    if (!audio::is_known_clip(name))
      log::warning("No sound is made for the clip \"" + name + "\"; it plays a tone");
    return clips_.emplace(name, audio::synthesize_clip(name).samples).first->second;
  }

  void mix(float* out, std::size_t n) {
    std::fill(out, out + n, 0.0f);
    std::lock_guard lock(mutex_);
    for (auto it = voices_.begin(); it != voices_.end();) {
      Voice& v = it->second;
      const std::vector<float>& c = *v.clip;
      const float gain = v.volume * listener_;
      for (std::size_t i = 0; i < n && !c.empty(); ++i) {
        if (v.position >= c.size()) {
          if (!v.loop) break;
          v.position = 0;
        }
        out[i] += c[v.position++] * gain;
      }
      if (!v.loop && v.position >= c.size())
        it = voices_.erase(it);
      else
        ++it;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  SDL_AudioDeviceID device_ = 0;
  std::map<std::string, std::vector<float>> clips_;  // filled on the main thread only
  std::mutex mutex_;
  std::map<AudioSourceId, Voice> voices_;
  float listener_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> open_sdl_audio_backend(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto backend = std::make_unique<SdlAudioBackend>();
  SDL_AudioSpec want{};
  want.freq = audio::kSynthRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudioBackend::callback;
  want.userdata = backend.get();
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  backend->start(device);
  return backend;
}

}  // namespace bl
