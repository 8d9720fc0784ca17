// SDL2's names of the keys, for the bindings file and the buttons' key badges in the browser build.

#include <strings.h>

#include <utility>

#include "SDL.h"

namespace {

// Fixed names, matched in both directions. Letters, digits and F1 to F12 are not listed because
// SDL_GetScancodeName builds them from the code.
const std::pair<SDL_Scancode, const char*> kNames[] = {
    {SDL_SCANCODE_RETURN, "Return"},
    {SDL_SCANCODE_ESCAPE, "Escape"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_MINUS, "-"},
    {SDL_SCANCODE_EQUALS, "="},
    {SDL_SCANCODE_LEFTBRACKET, "["},
    {SDL_SCANCODE_RIGHTBRACKET, "]"},
    {SDL_SCANCODE_BACKSLASH, "\\"},
    {SDL_SCANCODE_SEMICOLON, ";"},
    {SDL_SCANCODE_APOSTROPHE, "'"},
    {SDL_SCANCODE_GRAVE, "`"},
    {SDL_SCANCODE_COMMA, ","},
    {SDL_SCANCODE_PERIOD, "."},
    {SDL_SCANCODE_SLASH, "/"},
    {SDL_SCANCODE_INSERT, "Insert"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_DELETE, "Delete"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_KP_MINUS, "Keypad -"},
    {SDL_SCANCODE_KP_PLUS, "Keypad +"},
    {SDL_SCANCODE_KP_ENTER, "Keypad Enter"},
    {SDL_SCANCODE_LCTRL, "Left Ctrl"},
    {SDL_SCANCODE_LSHIFT, "Left Shift"},
    {SDL_SCANCODE_LALT, "Left Alt"},
    {SDL_SCANCODE_RCTRL, "Right Ctrl"},
    {SDL_SCANCODE_RSHIFT, "Right Shift"},
    {SDL_SCANCODE_RALT, "Right Alt"},
};

char g_one[2][3];  // "A", "1", "F9": built on the fly

}  // namespace

// Letters, digits and F keys come back in static buffers, so a caller that keeps such a name must
// copy it.
extern "C" const char* SDL_GetScancodeName(SDL_Scancode code) {
  static int turn = 0;
  // Flips between the two buffers on every call, so two letter or digit names can be used in one
  // expression; a third call may overwrite the first.
  char* buf = g_one[turn ^= 1];
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    buf[0] = static_cast<char>('A' + (code - SDL_SCANCODE_A));
    buf[1] = 0;
    return buf;
  }
  // SDL numbers the digit row 1 to 9 and then 0, so the range ends at SDL_SCANCODE_0 and that key
  // is handled apart.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
    buf[0] = code == SDL_SCANCODE_0 ? '0' : static_cast<char>('1' + (code - SDL_SCANCODE_1));
    buf[1] = 0;
    return buf;
  }
  static char f[4];
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    const int n = code - SDL_SCANCODE_F1 + 1;
    f[0] = 'F';
    // For n = 9 this gives "9" and an early terminator; for n = 12 it gives "1" and then "2".
    f[1] = static_cast<char>(n >= 10 ? '1' : '0' + n);
    f[2] = n >= 10 ? static_cast<char>('0' + n - 10) : 0;
    f[3] = 0;
    return f;
  }
  for (const auto& [c, name] : kNames)
    if (c == code) return name;
  return "";
}

extern "C" SDL_Scancode SDL_GetScancodeFromName(const char* name) {
  // An empty name must stop here: the loop below also visits codes whose name is "", and would
  // return the first of them as a match.
  if (!name || !*name) return SDL_SCANCODE_UNKNOWN;
  for (int c = SDL_SCANCODE_A; c <= SDL_SCANCODE_F12; ++c)
    if (strcasecmp(name, SDL_GetScancodeName(static_cast<SDL_Scancode>(c))) == 0)
      return static_cast<SDL_Scancode>(c);
  // Reaches the named keys numbered after F12, such as the arrows, the keypad and the modifiers.
  for (const auto& [c, n] : kNames)
    if (strcasecmp(name, n) == 0) return c;
  return SDL_SCANCODE_UNKNOWN;
}
