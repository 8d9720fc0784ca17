/*
 * Turns key names into SDL scancodes grouped by action, and held scancodes into a drive command.
 * Bindings start from the built-in defaults; the application's extra actions are laid over them,
 * then the lines of the controls file, so for each action the last valid source wins. The queries
 * only read the finished map, while the label and help texts go the other way, from scancodes back
 * to names. Nothing is remembered between calls except a constant table of descriptions.
 */
#include "render/bindings.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/vehicle/drive_assist.h"

namespace bl::render {

namespace {

// A string of nothing but blanks gives "". The \r is there for files with CRLF line ends, since
// getline removes only the \n.
std::string trim(std::string s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

KeyDrive key_drive(const Bindings& bindings, const std::function<bool(int)>& down) {
  // One held key is enough, and a second one for the same action adds nothing. An action without
  // an entry counts as not held.
  auto held = [&](const char* action) {
    auto it = bindings.keys.find(action);
    if (it == bindings.keys.end()) return 0.0f;
    for (int code : it->second)
      if (down(code)) return 1.0f;
    return 0.0f;
  };
  // Opposite keys cancel: accelerate and reverse together give 1 - 1 = 0, as do left and right.
  // With creep held as well, that 0 is not negative, so the result is a forward creep.
  KeyDrive d;
  d.throttle = held("accelerate") - held("reverse");
  // The creep key makes the drive keys light (alone, forward): the drive assist holds a walking pace.
  if (held("creep") > 0) d.throttle = (d.throttle < 0 ? -1.0f : 1.0f) * kCreepThrottle;
  d.steer = held("right") - held("left");
  d.brake = held("brake");
  return d;
}

Bindings Bindings::defaults() {
  Bindings b;
  // Scancodes name physical key positions, so W here is the key in that place whatever the
  // keyboard layout.
  auto set = [&](const char* action, std::initializer_list<SDL_Scancode> codes) {
    for (SDL_Scancode c : codes) b.keys[action].push_back(static_cast<int>(c));
  };
  set("accelerate", {SDL_SCANCODE_UP, SDL_SCANCODE_W});
  set("reverse", {SDL_SCANCODE_DOWN, SDL_SCANCODE_S});
  set("left", {SDL_SCANCODE_LEFT, SDL_SCANCODE_A});
  set("right", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D});
  set("brake", {SDL_SCANCODE_SPACE});
  set("creep", {SDL_SCANCODE_Q});
  set("back", {SDL_SCANCODE_ESCAPE});
  set("horn", {SDL_SCANCODE_H});
  set("door", {SDL_SCANCODE_E});
  set("speed_up", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT});
  set("mode", {SDL_SCANCODE_M});
  set("confirm", {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER});
  set("camera", {SDL_SCANCODE_C});
  set("fullscreen", {SDL_SCANCODE_F11});
  set("frame_times", {SDL_SCANCODE_F3});
  set("zoom_in", {SDL_SCANCODE_EQUALS, SDL_SCANCODE_KP_PLUS});
  set("zoom_out", {SDL_SCANCODE_MINUS, SDL_SCANCODE_KP_MINUS});
  return b;
}

bool Bindings::has(const std::string& action, int scancode) const {
  auto it = keys.find(action);
  return it != keys.end() && std::find(it->second.begin(), it->second.end(), scancode) != it->second.end();
}

std::vector<std::string> Bindings::actions_of(int scancode) const {
  std::vector<std::string> out;
  // The map iterates in sorted order, which gives the name order the header promises. One key may
  // serve several actions, so the search does not stop at the first.
  for (const auto& [action, codes] : keys)
    if (std::find(codes.begin(), codes.end(), scancode) != codes.end()) out.push_back(action);
  return out;
}

std::string key_label(int scancode) {
  std::string name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
  // A badge has room for a word: the side of a Shift or the keypad's Enter do not matter there.
  for (const char* side : {"Left ", "Right ", "Keypad "})
    if (name.rfind(side, 0) == 0) name.erase(0, std::string(side).size());
  // Comes after the prefixes are cut, so "Return" and "Keypad Enter" both end as "Enter". The
  // arrow key "Left" keeps its name, because the prefixes include the trailing space.
  if (name == "Return") name = "Enter";
  return name;
}

std::string default_keys_text() {
  static const std::map<std::string, const char*> what{
      {"accelerate", "drive"},
      {"reverse", "brake, then back up"},
      {"left", "steer left"},
      {"right", "steer right"},
      {"brake", "brake"},
      {"creep", "creep at a walking pace (with reverse: backwards)"},
      {"back", "pause, resume, or the menu's way back"},
      {"horn", "the horn"},
      {"door", "open the doors at a stop (the Door button)"},
      {"speed_up", "hold for double speed at a stop (the >> button)"},
      {"mode", "choose the on-screen controls, or close that choice"},
      {"confirm", "the dialog's main button: OK, Resume, Next, Restart"},
      {"camera", "chase, cockpit or top-down view"},
      {"fullscreen", "fullscreen"},
      {"frame_times", "show the frame times"},
      {"zoom_in", "zoom the minimap in"},
      {"zoom_out", "zoom the minimap out"}};
  const Bindings b = Bindings::defaults();
  std::string out;
  // Follows the order of binding_actions(), not the map's alphabetical one.
  for (const std::string& action : binding_actions()) {
    auto it = b.keys.find(action);
    if (it == b.keys.end()) continue;
    std::string line = "  " + action;
    // Pads to column 16 but never cuts: a longer name still gets one space before its keys. The
    // descriptions below do the same at column 42 with two spaces.
    line.resize(std::max<std::size_t>(line.size() + 1, 16), ' ');
    std::string keys;
    for (std::size_t i = 0; i < it->second.size(); ++i)
      keys += (i ? ", " : "") + std::string(SDL_GetScancodeName(static_cast<SDL_Scancode>(it->second[i])));
    line += keys;
    if (auto w = what.find(action); w != what.end()) {
      line.resize(std::max<std::size_t>(line.size() + 2, 42), ' ');
      line += w->second;
    }
    out += line + "\n";
  }
  return out;
}

std::filesystem::path bindings_file() {
  // A variable set to an empty string counts as unset. With neither variable usable, the path is
  // relative to the working directory.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".config";
  else
    base = ".";
  return base / "busline" / "controls.ini";
}

Bindings load_bindings(const std::filesystem::path& file, const std::vector<ExtraAction>& extra) {
  Bindings b = Bindings::defaults();
  std::vector<std::string> actions = binding_actions();
  for (const ExtraAction& x : extra) {
    // An extra action may reuse a built-in name; it is then not listed twice, and its keys replace
    // the built-in defaults.
    if (std::find(actions.begin(), actions.end(), x.action) == actions.end()) actions.push_back(x.action);
    std::vector<int> codes;
    for (const std::string& name : x.default_keys) {
      const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
      if (code == SDL_SCANCODE_UNKNOWN)
        log::warning("No key \"{}\" for {}", name, x.action);
      else
        codes.push_back(static_cast<int>(code));
    }
    // If none of the names is a known key, the action keeps what it had, or has no entry until the
    // file binds it.
    if (!codes.empty()) b.keys[x.action] = codes;
  }
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return b;
  std::ifstream in(file);
  // Opening a directory as a stream can succeed on Linux and then yield no lines, so it is tested
  // separately.
  if (!in || std::filesystem::is_directory(file, ec)) {
    log::warning("The controls in {} cannot be read; using the default keys", file.string());
    return b;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Everything from the first # on is a comment, even after a binding.
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::string where = file.string() + ":" + std::to_string(number) + ": ";
    // Splits at the first =, so "zoom_in = =" binds the equals key.
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      log::warning("{}expected ACTION = KEY, KEY...; the line is ignored", where);
      continue;
    }
    const std::string action = trim(line.substr(0, eq));
    const std::string value = trim(line.substr(eq + 1));
    if (action == "deadzone") {
      char* end = nullptr;
      const float v = std::strtof(value.c_str(), &end);
      // The whole value must be a number: "0.2x" stops at the x and is refused. The range test is
      // written negated so that NaN fails it too.
      if (end == value.c_str() || *end || !(v >= 0 && v <= 0.9f))
        log::warning("{}the dead zone goes from 0 to 0.9", where);
      else
        b.dead_zone = v;
      continue;
    }
    if (std::find(actions.begin(), actions.end(), action) == actions.end()) {
      log::warning("{}no action \"{}\"; the line is ignored", where, action);
      continue;
    }
    // Gathered apart from the map, so one bad name drops the whole line rather than binding half
    // of it.
    std::vector<int> codes;
    bool ok = true;
    std::stringstream parts(value);
    std::string name;
    while (std::getline(parts, name, ',')) {
      name = trim(name);
      const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
      if (code == SDL_SCANCODE_UNKNOWN) {
        log::warning("{}no key \"{}\"; {} keeps its default keys", where, name, action);
        ok = false;
        break;
      }
      codes.push_back(static_cast<int>(code));
    }
    // Replaces the list rather than adding to it: after "horn = J" the H key no longer sounds the
    // horn. An empty value changes nothing.
    if (ok && !codes.empty()) b.keys[action] = codes;
  }
  return b;
}

}  // namespace bl::render
