#pragma once
// Which keys do what, read from $XDG_CONFIG_HOME/busline/controls.ini (~/.config when unset). A missing
// file means the defaults; an unreadable file or a bad line is a warning, and the defaults stand for it.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bl::render {

// The window's own actions. "creep" held makes the drive keys light, so the bus creeps (alone it creeps
// forward). "horn" presses the shown button named Horn, if any, unless the application
// handles the key itself (FrontEnd::on_action); "zoom_in" and "zoom_out" work the minimap. Every action
// also holds the shown button whose KeyShortcut names it ("door", "speed_up", "mode", "confirm" have no
// other meaning).
inline const std::vector<std::string>& binding_actions() {
  static const std::vector<std::string> actions{
      "accelerate", "reverse", "left",    "right",  "brake",      "creep",       "back",    "horn",    "door",
      "speed_up",   "mode",    "confirm", "camera", "fullscreen", "frame_times", "zoom_in", "zoom_out"};
  return actions;
}

// The default keys, one action a line ("  door         E"), for --help.
std::string default_keys_text();
// How a key is shown to the player on its button: short ("Shift", "Enter", "E").
std::string key_label(int scancode);

// An action of the application's own ("adTestPanel"), with its keys when the file binds none: SDL key
// names ("F9").
struct ExtraAction {
  std::string action;
  std::vector<std::string> default_keys;
};

struct Bindings {
  std::map<std::string, std::vector<int>> keys;  // action -> SDL scancodes
  float dead_zone = 0.2f;                        // of a controller's sticks and triggers, 0..0.9

  static Bindings defaults();
  bool has(const std::string& action, int scancode) const;
  // Every action bound to the key, in name order.
  std::vector<std::string> actions_of(int scancode) const;
};

// The drive the held keys ask for, in every window alike: throttle -1..1 (light, at the creep pace, while
// "creep" is held), steering -1..1, brake 0..1. `down` says whether a scancode is held now.
struct KeyDrive {
  float throttle = 0, steer = 0, brake = 0;
};
KeyDrive key_drive(const Bindings& bindings, const std::function<bool(int scancode)>& down);

std::filesystem::path bindings_file();
// Reads `file` over the defaults, the application's actions included; warnings go to the log.
Bindings load_bindings(const std::filesystem::path& file, const std::vector<ExtraAction>& extra = {});

}  // namespace bl::render
