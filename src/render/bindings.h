#pragma once
// Which keys do what, read from $XDG_CONFIG_HOME/busline/controls.ini (~/.config when unset). A missing
// file means the defaults; an unreadable file or a bad line is a warning, and the defaults stand for it.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bl::render {

// The actions a key can be bound to. "horn" presses the shown button named Horn, if any: the level can
// later read the key through this table instead.
inline const std::vector<std::string>& binding_actions() {
  static const std::vector<std::string> actions{"accelerate", "reverse",    "left",       "right",
                                                "brake",      "back",       "horn",       "camera",
                                                "fullscreen", "frame_times"};
  return actions;
}

struct Bindings {
  std::map<std::string, std::vector<int>> keys;  // action -> SDL scancodes
  float dead_zone = 0.2f;                        // of a controller's sticks and triggers, 0..0.9

  static Bindings defaults();
  bool has(const std::string& action, int scancode) const;
};

std::filesystem::path bindings_file();
// Reads `file` over the defaults; warnings go to the log.
Bindings load_bindings(const std::filesystem::path& file);

}  // namespace bl::render
