/*
 * Plays levels one after another, stepping the world until the autopilot reports an outcome, and
 * records how each ended with the cash before and after. play_levels runs play_level over the list
 * and switches the pilot off at the end, and run_autopilot reduces the results to an exit code.
 * The script command and observation find their pilot through autopilot::current() instead of a
 * parameter.
 */
#include "app/autopilot_run.h"

#include <string>

#include "autopilot/autopilot.h"
#include "level/game_play_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/script/script_runner.h"
#include "progress/progress.h"

namespace busline {

std::vector<int> parse_level_list(const std::string& text) {
  if (text == "all") return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  try {
    std::size_t used = 0;
    const int n = std::stoi(text, &used);
    // stoi stops at the first character it cannot use, so "3x" parses as 3 with used at 1;
    // comparing with the text's length turns it away.
    if (used == text.size() && n >= 1 && n <= 10) return {n};
  } catch (const std::exception&) {
  }
  return {};
}

namespace {

LevelResult play_level(bl::World& world, autopilot::Autopilot& pilot, int level, int bus,
                       const AutopilotRun& run) {
  progress::choose_level(level);
  progress::choose_bus(bus);
  pilot.set_enabled(true);
  LevelResult r;
  r.level = level;
  if (!world.load_scene("GamePlay")) {
    r.text = "the level scene is not in the build order";
    return r;
  }
  // The level's own clock ends it; the margin only guards against a level that never ends.
  const long long frames = (static_cast<long long>(level) * 180 + 60) * 60;
  // Taken after the load is requested but before any step, so a changed count means the new scene
  // is in, even when the level before used the same scene.
  const int loads = world.scenes_loaded();
  bool loaded = false;
  // Level 1 gets at most (180 + 60) * 60 = 14,400 frames; frames spent loading count too.
  for (long long i = 0; i < frames; ++i) {
    if (run.keep_going && !run.keep_going()) {
      r.text = "stopped";
      return r;
    }
    world.step();
    if (run.after_frame) run.after_frame();
    if (!loaded) {
      if (world.scenes_loaded() == loads) {
        // The switch was made at the end of that frame and built nothing: waiting out the level's
        // clock would only hide why.
        if (!world.scene_switch_pending() && !world.loading()) {
          r.text = "the level scene was not loaded: " + world.last_load_error();
          return r;
        }
        continue;
      }
      // What the last level's panels said belongs to it.
      loaded = true;
      pilot.begin_level();
      // The outcome is first read after one more step, so the pilot has had a frame since
      // begin_level.
      continue;
    }
    const autopilot::Outcome o = pilot.outcome();
    if (o == autopilot::Outcome::Completed || o == autopilot::Outcome::Failed) {
      const GamePlayController* controller = GamePlayController::Instance();
      r.time_left = controller ? static_cast<int>(controller->timeRemaining) : 0;
      r.completed = o == autopilot::Outcome::Completed;
      r.text = r.completed ? "completed" : pilot.failure_text();
      return r;
    }
  }
  r.text = "the level did not end";
  return r;
}

}  // namespace

std::vector<LevelResult> play_levels(bl::World& world, autopilot::Autopilot& pilot, const AutopilotRun& run,
                                     std::ostream& out) {
  std::vector<LevelResult> results;
  for (int level : run.levels) {
    const int cash_before = progress::cash();
    LevelResult r = play_level(world, pilot, level, run.bus, run);
    r.cash_before = cash_before;
    r.cash_after = progress::cash();
    out << "level " << level << " bus " << run.bus << ": " << r.text << ", " << r.time_left
        << " s left, cash " << r.cash_before << " -> " << r.cash_after << std::endl;
    results.push_back(r);
    // The stopped level is already printed and stored, so the results can be shorter than the list
    // but still end with it.
    if (r.text == "stopped") break;
  }
  pilot.set_enabled(false);
  return results;
}

int run_autopilot(bl::World& world, autopilot::Autopilot& pilot, const AutopilotRun& run, std::ostream& out) {
  // A stopped level has completed false and so gives 1; an empty list gives 0.
  for (const LevelResult& r : play_levels(world, pilot, run, out))
    if (!r.completed) return 1;
  return 0;
}

void register_autopilot_command() {
  bl::script::add_command("autopilot", [](bl::script::ScriptContext&, bl::script::Args& args) {
    const std::string word = args.take("on or off").text;
    if (word != "on" && word != "off")
      throw bl::script::ScriptError("autopilot takes on or off, got " + word);
    autopilot::Autopilot* pilot = autopilot::current();
    if (!pilot) throw bl::script::ScriptError("this run has no autopilot");
    pilot->set_enabled(word == "on");
  });
  bl::script::add_observation("autopilot", [](bl::script::ScriptContext&, bl::script::Args&) {
    autopilot::Autopilot* pilot = autopilot::current();
    static const char* names[] = {"waiting", "driving", "completed", "failed"};
    // The outcome's number indexes names, so the table must keep the enum's order. Without a pilot
    // this reads "waiting", where the command above throws.
    const int o = pilot ? static_cast<int>(pilot->outcome()) : 0;
    return bl::script::Observed{bl::Value(std::string(names[o])), ""};
  });
}

}  // namespace busline
