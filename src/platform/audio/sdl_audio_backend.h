#pragma once
// The window's sound: an SDL audio device playing the mixer (mixer.h): one voice per AudioSource, at
// the source's volume times the listener's. Only the window uses it; headless runs stay silent.

#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/core/result.h"

namespace bl {

// An Error (SDL's reason, at "audio device") when no audio device opens; the game then plays on without
// sound.
Result<std::unique_ptr<AudioBackend>> open_sdl_audio_backend();

}  // namespace bl
