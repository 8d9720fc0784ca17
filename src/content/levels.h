#pragma once
// The ten levels, each laid into the shared city from a short plan: where the bus starts, its stops in
// order, and how busy the streets around them are. The generator finds the route between the stops,
// places the zones, their passengers, the traffic, the pedestrians and the off-road cars, and writes the
// level in the layout the level code expects.

#include <string>
#include <vector>

#include "content/city.h"

namespace content {

enum class StopKind { Pick, Drop };

struct StopPlan {
  StopKind kind = StopKind::Pick;
  Lane lane;
  double d = 0;  // the zone's centre, metres along the lane from the junction it leaves
};

struct LevelPlan {
  int number = 1;
  Lane start;
  double start_d = 0;
  std::vector<StopPlan> stops;
  int turns_between_stops = 0;  // at least, from one stop to the next
  int city_cars = 0;
  int pedestrians = 0;
  int off_road_cars = 0;
  int share = 1;          // passengers who board at each pick-up stop
  double end_slack = 0;   // the zone beyond the longest bus's wheels, ahead and behind
  double side_slack = 0;  // and to either side
  bool gentle = false;    // traffic and pedestrians keep off the route
  // How long the autopilot takes with bus 1, in seconds of the clock: the stars are set from its pace.
  int autopilot_seconds = 0;
};

// Seconds left on the clock for three stars (a run within a fifth of the autopilot's time) and for two
// (within twice its time).
inline constexpr double kThreeStarsPace = 1.2;
inline constexpr double kTwoStarsPace = 2.0;

const std::vector<LevelPlan>& level_plans();

// The longest bus's wheels (bus 6), from its centre: the zones are sized round them.
inline constexpr double kWheelsHalfWidth = 1.25;
inline constexpr double kWheelsHalfLength = 4.5;

// The careful player the clock is set against: 15 km/h on average, and half a minute at each stop.
inline constexpr double kCarefulSpeed = 15 / 3.6;
inline constexpr double kSecondsPerStop = 30;

struct LevelFigures {
  int number = 0;
  int stops = 0, picks = 0, waiting = 0;
  double zone_width = 0, zone_length = 0, end_slack = 0, side_slack = 0;
  int city_cars = 0, pedestrians = 0, off_road_cars = 0;
  int fewest_turns = 0;  // between two consecutive stops
  double route_length = 0;
  double clock = 0, careful_time = 0;
};

struct GeneratedLevel {
  std::string json;  // levelN.json
  LevelFigures figures;
};

// Throws std::runtime_error when the plan cannot be laid out as asked.
GeneratedLevel generate_level(const City& city, const LevelPlan& plan, const JsonOptions& options);

struct ContentFile {
  std::string path;  // relative to the assets folder
  std::string text;
};

struct Content {
  std::vector<ContentFile> files;  // city/city.json, levels/level1.json ... levels/level10.json
  std::vector<LevelFigures> levels;
};

Content generate_content(const JsonOptions& options);

// The levels' figures as a Markdown table.
std::string difficulty_table(const std::vector<LevelFigures>& levels);

}  // namespace content
