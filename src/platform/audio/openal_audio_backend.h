#pragma once
// The browser's sound: the mixer (mixer.h) streamed into one OpenAL source (Web Audio underneath). Only
// the browser build has it; the desktop window uses sdl_audio_backend.h.

#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace bl {

// nullptr (with `error` set) when no audio device opens; the game then plays on without sound.
std::unique_ptr<AudioBackend> open_openal_audio_backend(std::string& error);

}  // namespace bl
