#pragma once
// The check of the shipped level data, over scenes as the scene loader builds them: the layout the level
// code relies on (zones, their tags and order, passengers, markers, buses), and what keeps each level fair
// (every zone reachable along its route on the road, nobody in a building or in the water, and nothing
// that can end the level within reach of a bus left standing at its start).

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace bl {
class Object;
}

namespace content {

struct Finding {
  std::string level;   // "Level3"; empty for the scene as a whole
  std::string object;  // the object's path in the scene
  std::string problem;
  std::string text() const;
};

struct CheckLimits {
  double start_reach = 15;    // no hazard this close to a start marker
  double door_reach = 1;      // a seat path starts this close to its bus's door, on the ground
  double through_zone = 0.3;  // a route passes this close to a zone's centre
  double approach = 25;       // in line with the zone before its centre
  int levels = 10;            // under the LevelManager; 0 for any number
};

// The level scene: its six buses and every level under the LevelManager, against the city they share.
std::vector<Finding> check_level_scene(std::span<const std::unique_ptr<bl::Object>> roots,
                                       const CheckLimits& limits = {});
// The menu scene: the showroom's six buses.
std::vector<Finding> check_showroom(std::span<const std::unique_ptr<bl::Object>> roots);

}  // namespace content
