/*
 * Keeps the volume outside the backend, so it survives a change of backend.
 */
#include "platform/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.h"

namespace bl::audio {

namespace {
float g_volume = 1.0f;
}

float listener_volume() {
  return g_volume;
}

void set_listener_volume(float volume) {
  // std::clamp would let NaN through.
  if (std::isnan(volume)) return;
  g_volume = std::clamp(volume, 0.0f, 1.0f);
  audio_backend().set_listener_volume(g_volume);
}

}  // namespace bl::audio
