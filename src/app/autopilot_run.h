#pragma once
// The autopilot from the command line: plays levels headless (or in the window as a demo) and prints one
// summary line a level; and the script command that hands a running level to it.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace bl {
class World;
}
namespace autopilot {
class Autopilot;
}

namespace busline {

// "all", or a number 1..10. Returns an empty list for anything else.
std::vector<int> parse_level_list(const std::string& text);

struct AutopilotRun {
  std::vector<int> levels;
  int bus = 1;
  // Called after every frame, for a window to draw; may be empty.
  std::function<void()> after_frame;
  // Whether to keep going (a signal or a closed window stops it).
  std::function<bool()> keep_going;
};

struct LevelResult {
  int level = 0;
  bool completed = false;
  std::string text;   // "completed" or the failure text
  int time_left = 0;  // seconds on the level clock when it ended
  int cash_before = 0, cash_after = 0;
};

// Plays each level in turn with the bus, writing one summary line a level to `out`.
std::vector<LevelResult> play_levels(bl::World& world, autopilot::Autopilot& pilot, const AutopilotRun& run,
                                     std::ostream& out);
// The same; returns 0 when every level was completed, 1 otherwise.
int run_autopilot(bl::World& world, autopilot::Autopilot& pilot, const AutopilotRun& run, std::ostream& out);

void register_autopilot_command();

}  // namespace busline
