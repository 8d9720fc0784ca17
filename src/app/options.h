#pragma once
// The `busline` command line.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace busline {

struct AppOptions {
  bool headless = false;
  std::filesystem::path data_dir;    // where progress.db lives
  bool data_dir_given = false;       // --data-dir named it: the autopilot then plays on that store too
  std::filesystem::path assets_dir;  // where build.json and the scenes are
  std::filesystem::path script;      // a script to run instead of playing
  double seconds = 10;               // headless play without a script stops after this many seconds
  bool ad_test_panel = false;        // show the ad test panel over every scene
  std::filesystem::path ads_config;  // how the simulated ad networks behave (default: ASSETS/ads.json)
  int quality = -1;                  // graphics quality 0..3 for the window; -1: what the game sets
  int window_width = 1280, window_height = 720;
  bool autopilot = false;   // the autopilot plays `levels` with `bus`
  std::vector<int> levels;  // 1..10
  int bus = 1;
  std::filesystem::path replay;  // a replay to play back (docs/replay.md)
  bool check = false;            // with `replay`: headless, exit 0 only when it ends as recorded
  std::optional<bool>
      kerb_drag;  // whether the city's pavements drag a bus that mounts them; unset: the default
};

// Either options to run with, or an exit code with what to print (help, version, or an error).
struct ParsedCommandLine {
  std::optional<AppOptions> options;
  int exit_code = 0;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace busline
