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
  sent_volume_ = std::clamp(volume, 0.0f, 1.0f);
  sent_pitch_ = pitch;
  audio_backend().play(id_, clip, sent_volume_, loop);
  if (pitch != 1) audio_backend().set_voice(id_, sent_volume_, pitch);
}

void AudioSource::update() {
  if (!playing_) return;
  const float v = std::clamp(volume, 0.0f, 1.0f);
  if (v == sent_volume_ && pitch == sent_pitch_) return;
  sent_volume_ = v;
  sent_pitch_ = pitch;
  audio_backend().set_voice(id_, v, pitch);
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

// A disabled source falls silent, as it would with a real device; but a one-shot as short as a click
// plays out, so a button whose call leaves the scene (its source goes with it) is still heard.
void AudioSource::on_disable() {
  if (playing_ && !loop && length_ <= kRingOutSeconds) {
    playing_ = false;
    return;
  }
  Stop();
}

void register_audio_types(TypeRegistry& registry) {
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("pitch", &AudioSource::pitch)
      .operation("Play", &AudioSource::Play)
      .operation("Stop", &AudioSource::Stop);
}

}  // namespace bl
