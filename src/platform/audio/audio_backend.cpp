/*
 * Owns the one current backend, which is never null, so audio_backend() dereferences it unchecked;
 * installing another destroys the old one.
 */
#include "platform/audio/audio_backend.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/service_scope.h"

namespace bl {

namespace {

std::unique_ptr<AudioBackend>& backend_slot() {
  static std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
  return backend;
}

}  // namespace

void set_audio_backend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  backend->set_listener_volume(audio::listener_volume());
  backend_slot() = std::move(backend);
}

void set_audio_backend(ServiceScope& scope, std::unique_ptr<AudioBackend> backend) {
  scope.add([&] { set_audio_backend(std::move(backend)); }, [] { set_audio_backend(nullptr); });
}

// The reference is good only until the next set_audio_backend, so fetch it for each use.
AudioBackend& audio_backend() {
  return *backend_slot();
}

}  // namespace bl
