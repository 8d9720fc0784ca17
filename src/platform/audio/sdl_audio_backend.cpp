#include "platform/audio/sdl_audio_backend.h"

#include <SDL.h>

#include <utility>

#include "platform/audio/clip_synth.h"
#include "platform/audio/mixer.h"

namespace bl {

namespace {

// The mixer, pulled by an SDL audio device on its own thread.
class SdlAudioBackend : public audio::Mixer {
 public:
  ~SdlAudioBackend() override {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Makes every clip ahead, so the first horn does not wait for its synthesis, and on a thread of its
  // own, so the window's first frames do not wait for all of them.
  void start(SDL_AudioDeviceID device) {
    device_ = device;
    const auto& known = audio::known_clips();
    prepare_in_background({known.begin(), known.end()});
    SDL_PauseAudioDevice(device_, 0);
  }

  static void callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioBackend*>(self)->mix(reinterpret_cast<float*>(stream),
                                             static_cast<std::size_t>(bytes) / sizeof(float));
  }

 private:
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

Result<std::unique_ptr<AudioBackend>> open_sdl_audio_backend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Error{SDL_GetError(), "audio device"};
  auto backend = std::make_unique<SdlAudioBackend>();
  SDL_AudioSpec want{};
  want.freq = audio::kSynthRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudioBackend::callback;
  want.userdata = backend.get();
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return Error{SDL_GetError(), "audio device"};  // the backend's end quits the audio
  backend->start(device);
  return std::unique_ptr<AudioBackend>(std::move(backend));
}

}  // namespace bl
