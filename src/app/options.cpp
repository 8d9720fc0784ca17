/*
 * Turns the argument list into either a filled AppOptions or an exit code with text to print.
 * CLI11 checks each option by itself while parsing; rules that span several options are tested
 * afterwards, each returning early with code 2 and no options set. Defaults for the folders and
 * the ad settings are filled in after the parse, once it is known what was given. Nothing is
 * printed here, since the texts go back to the caller.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/assets_dir.h"
#include "app/autopilot_run.h"
#include "busline/version.h"
#include "platform/script/script_runner.h"
#include "platform/store/store.h"
#include "platform/vehicle/drag_surface.h"
#include "render/bindings.h"

namespace busline {

ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
  CLI::App app{
      "Busline: drive a city bus, park it in the stop zones, get the passengers on and off in time."};
  app.name(args.empty() ? "busline" : args.front());
  app.set_version_flag("--version", std::string("busline ") + BUSLINE_VERSION);
  app.footer("Keys in the window (" + bl::render::bindings_file().string() +
             " changes them; docs/render.md):\n" + bl::render::default_keys_text());

  AppOptions options;
  // CLI11 holds references to these variables and writes to them during the parse, so they must
  // live until it is done. Paths are taken as text, where empty means that the default applies.
  std::string data_dir;
  std::string assets_dir;
  std::string script;
  app.add_flag("--headless", options.headless, "Run without a window (tests, scripts, servers)");
  app.add_option("--quality", options.quality,
                 "Graphics quality from 0 (fastest) to 3 (shadows); default: the saved setting")
      ->type_name("LEVEL")
      ->check(CLI::Range(0, 3));
  // The option is kept so that its count can tell later whether it was given at all, which the
  // text alone does not show.
  auto* data_dir_option =
      app.add_option("--data-dir", data_dir,
                     "Directory of the saved progress (default: " + bl::default_data_dir().string() +
                         "); with the autopilot, the store it plays on and saves to")
          ->type_name("DIR");
  app.add_option("--assets", assets_dir,
                 "Directory of the game's data (default: " + default_assets_dir().string() + ")")
      ->type_name("DIR");
  app.add_option("--script", script,
                 "Run a script (see docs/scripting.md), in the window unless --headless; exits 0 when every "
                 "check holds")
      ->type_name("FILE");
  app.add_option("--seconds", options.seconds,
                 "Headless: stop after this many seconds of frames (default 10)")
      ->type_name("SECONDS")
      ->check(CLI::PositiveNumber)
      ->check([](const std::string& text) {
        // nan and inf pass for positive numbers, and would run no frame at all.
        const double s = std::strtod(text.c_str(), nullptr);
        // A nan compares false and so falls through to the message. An empty string is how a CLI11
        // check reports that the value is fine.
        return s <= bl::script::kMaxRunSeconds
                   ? std::string()
                   : "Value must be a number of seconds of at most " +
                         std::to_string(static_cast<long long>(bl::script::kMaxRunSeconds));
      });

  // Stays empty unless the option is given, which leaves the defaults in AppOptions alone. The
  // range applies to each number, so 100 720 is refused for its width.
  std::vector<int> window_size;
  app.add_option("--window-size", window_size, "The window's size in pixels (default 1280 720)")
      ->type_name("WIDTH HEIGHT")
      ->expected(2)
      ->check(CLI::Range(160, 8192));

  // The default goes through parse_level_list like a typed value, so the list holds all ten levels
  // even when --autopilot is absent.
  std::string level_text = "all";
  app.add_flag("--autopilot", options.autopilot,
               "The autopilot plays the levels (headless: one summary line a level; in the window: a demo) "
               "on a copy of the saved progress in memory, so nothing it does is saved, unless --data-dir "
               "names a store");
  auto* level_option =
      app.add_option("--level", level_text, "With --autopilot: the level to play, 1 to 10, or all (default)")
          ->type_name("N|all");
  auto* bus_option =
      app.add_option("--bus", options.bus, "With --autopilot: the bus to drive, 1 to 6 (default 1)")
          ->type_name("B")
          ->check(CLI::Range(1, 6));

  std::string replay_file;
  app.add_option(
         "--replay", replay_file,
         "Play back a recorded run (files in DATA_DIR/replays): in the window, P pauses and 1, 2, 4 set "
         "the speed; headless, as fast as it goes, printing the autopilot's result line")
      ->type_name("FILE");
  app.add_flag(
      "--check", options.check,
      "With --replay: headless; exit 0 only when the run ends as recorded, else 1 with the first frame "
      "where it parted");

  // Kept as text because there are three cases: on, off and not given.
  std::string kerb_drag;
  app.add_option("--kerb-drag", kerb_drag,
                 "Whether a bus that mounts a pavement is slowed by it: on or off (default " +
                     std::string(bl::kKerbDragByDefault ? "on" : "off") +
                     "); a replay plays as it was recorded")
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));

  std::string ads_config;
  app.add_flag("--ad-test-panel", options.ad_test_panel, "Show the ad test panel over every scene");
  app.add_option("--ads-config", ads_config,
                 "How the simulated ad networks behave (default: ASSETS/ads.json)")
      ->type_name("FILE");

  ParsedCommandLine result;
  // Leaves out the program name: {busline, --level, 3} gives {--level, 3}, reversed below to {3,
  // --level}. With no more than one argument the range starts at its end and rest is empty.
  std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  std::reverse(rest.begin(), rest.end());  // CLI11 takes the arguments back to front
  std::ostringstream out, err;
  try {
    app.parse(rest);
  } catch (const CLI::ParseError& e) {
    // Writes the help, version or error text into the two string streams instead of the console,
    // and returns CLI11's own code, which is 0 for help and version.
    int code = app.exit(e, out, err);
    result.out = out.str();
    result.err = err.str();
    // Help and version end the run successfully; every mistake on the command line is exit code 2.
    result.exit_code = code == 0 ? 0 : 2;
    return result;
  }
  options.data_dir = data_dir.empty() ? bl::default_data_dir() : std::filesystem::path(data_dir);
  // Naming the default folder explicitly still counts as given, and plays_on_a_copy then lets the
  // autopilot play on the real store.
  options.data_dir_given = data_dir_option->count() > 0;
  options.assets_dir = assets_dir.empty() ? default_assets_dir() : std::filesystem::path(assets_dir);
  options.script = script;
  // Tests the counts and not the values, since --bus 1 looks the same as the default.
  if ((level_option->count() > 0 || bus_option->count() > 0) && !options.autopilot) {
    result.err = "--level and --bus go with --autopilot\nRun with --help for more information.\n";
    result.exit_code = 2;
    return result;
  }
  options.levels = parse_level_list(level_text);
  if (options.levels.empty()) {
    result.err = "--level: expected a level from 1 to 10 or all, got " + level_text +
                 "\nRun with --help for more information.\n";
    result.exit_code = 2;
    return result;
  }
  options.replay = replay_file;
  if (options.check && options.replay.empty()) {
    result.err = "--check goes with --replay\nRun with --help for more information.\n";
    result.exit_code = 2;
    return result;
  }
  // run_kind looks for a replay first, so without this test the autopilot or script asked for
  // would be silently ignored.
  if (!options.replay.empty() && (options.autopilot || !options.script.empty())) {
    result.err =
        "--replay plays a run by itself: not with --autopilot or --script\nRun with --help for more "
        "information.\n";
    result.exit_code = 2;
    return result;
  }
  // Set after the parse, so --check keeps the window closed even when --headless was not given.
  if (options.check) options.headless = true;
  if (window_size.size() == 2) options.window_width = window_size[0], options.window_height = window_size[1];
  // Left unset when the option is absent, so that run_game falls back to kKerbDragByDefault.
  if (!kerb_drag.empty()) options.kerb_drag = kerb_drag == "on";
  // Needs assets_dir already resolved: with --assets data and no --ads-config, this gives
  // data/ads.json.
  options.ads_config =
      ads_config.empty() ? options.assets_dir / "ads.json" : std::filesystem::path(ads_config);
  // The one place where options is set, so its presence tells main that every check has passed.
  result.options = options;
  return result;
}

}  // namespace busline
