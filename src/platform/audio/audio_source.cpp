#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/core/game_clock.h"
#include "platform/data/type_registry.h"

namespace bl {

namespace {
AudioSourceId g_next_id = 1;
}

AudioSource::AudioSource() : id_(g_next_id++) {}

AudioSource::~AudioSource() {
  if (playing_) audio_backend().stop(id_);
}

double AudioSource::now() const {
  return has_world() ? time().unscaled_time() : 0.0;
}

void AudioSource::Play() {
  ++play_count_;
  playing_ = true;
  started_at_ = now();
  length_ = audio_backend().clip_length(clip);
  audio_backend().play(id_, clip, std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  audio_backend().stop(id_);
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  return loop || now() - started_at_ < static_cast<double>(length_);
}

void AudioSource::on_enable() {
  if (awoken_) return;
  awoken_ = true;
  if (playOnAwake) Play();
}

// A disabled source falls silent, as it would with a real device.
void AudioSource::on_disable() {
  Stop();
}

void register_audio_types(TypeRegistry& registry) {
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .operation("Play", &AudioSource::Play)
      .operation("Stop", &AudioSource::Stop);
}

}  // namespace bl
