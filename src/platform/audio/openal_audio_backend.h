#pragma once
// The browser's sound: the mixer (mixer.h) streamed into one OpenAL source (Web Audio underneath). Only
// the browser build has it; the desktop window uses sdl_audio_backend.h.

#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/core/result.h"

namespace bl {

// An Error (at "OpenAL device") when no audio device opens; the game then plays on without sound.
Result<std::unique_ptr<AudioBackend>> open_openal_audio_backend();

}  // namespace bl
