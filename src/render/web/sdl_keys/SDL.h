#pragma once
// The browser build has no SDL2: what bindings.cpp uses of it, the scancodes and their names
// (web_key_names.cpp), under the header's name.

#include <SDL/SDL_scancode.h>

extern "C" {
const char* SDL_GetScancodeName(SDL_Scancode scancode);
SDL_Scancode SDL_GetScancodeFromName(const char* name);
}
