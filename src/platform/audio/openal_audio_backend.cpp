#include "platform/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/clip_synth.h"
#include "platform/audio/mixer.h"

namespace bl {

namespace {

// A few short buffers in flight: about 140 ms queued, refilled every 20 ms, so a horn starts soon after
// its press and a slow frame does not run the queue dry.
constexpr int kBuffers = 6;
constexpr int kBufferSamples = 1024;

class OpenAlAudioBackend : public audio::Mixer {
 public:
  ~OpenAlAudioBackend() override {
    if (timer_) emscripten_clear_interval(timer_);
    if (source_) {
      alSourceStop(source_);
      alDeleteSources(1, &source_);
      alDeleteBuffers(kBuffers, buffers_);
    }
    if (context_) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }

  Result<void> start() {
    device_ = alcOpenDevice(nullptr);
    if (!device_) return Error{"no OpenAL device", "OpenAL device"};
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) return Error{"no OpenAL context", "OpenAL device"};
    for (std::string_view name : audio::known_clips()) prepare(std::string(name));
    alGenSources(1, &source_);
    alGenBuffers(kBuffers, buffers_);
    for (ALuint b : buffers_) fill(b);
    alSourceQueueBuffers(source_, kBuffers, buffers_);
    alSourcePlay(source_);
    // The page's timer, not the game's frame: the sound goes on while a frame is slow or the tab hidden.
    timer_ = emscripten_set_interval(&OpenAlAudioBackend::pump, 20, this);
    return {};
  }

 private:
  static void pump(void* self) { static_cast<OpenAlAudioBackend*>(self)->refill(); }

  void refill() {
    ALint done = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0) {
      ALuint b = 0;
      alSourceUnqueueBuffers(source_, 1, &b);
      fill(b);
      alSourceQueueBuffers(source_, 1, &b);
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(source_);  // it ran dry, or the page had not let it start
  }

  void fill(ALuint buffer) {
    mix(samples_.data(), samples_.size());
    for (std::size_t i = 0; i < samples_.size(); ++i)
      pcm_[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples_[i], -1.0f, 1.0f) * 32767));
    alBufferData(buffer, AL_FORMAT_MONO16, pcm_.data(),
                 static_cast<ALsizei>(pcm_.size() * sizeof(std::int16_t)), audio::kSynthRate);
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  ALuint source_ = 0;
  ALuint buffers_[kBuffers] = {};
  long timer_ = 0;
  std::vector<float> samples_ = std::vector<float>(kBufferSamples);
  std::vector<std::int16_t> pcm_ = std::vector<std::int16_t>(kBufferSamples);
};

}  // namespace

Result<std::unique_ptr<AudioBackend>> open_openal_audio_backend() {
  auto backend = std::make_unique<OpenAlAudioBackend>();
  if (Result<void> started = backend->start(); !started.ok()) return std::move(started).error();
  return std::unique_ptr<AudioBackend>(std::move(backend));
}

}  // namespace bl
