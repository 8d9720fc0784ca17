#pragma once
// The shared city every level is played in: a grid of avenues (running north, +z) and streets (running
// east, +x), two lanes each and driven on the right, with the harbour along the north edge beyond the quay
// road. Junctions are wide squares whose pavement corners are rounded to the inner lane's turn, so a 12 m
// bus turns on its own side of the road; buildings stand back behind 6 m pavements.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/geometry.h"

namespace content {

enum class Heading { North, East, South, West };

Vec2d unit(Heading h);
double yaw_of(Heading h);
Heading reverse(Heading h);
const char* name_of(Heading h);

// Avenue i crosses street j.
struct JunctionId {
  int i = 0, j = 0;
  constexpr bool operator==(const JunctionId&) const = default;
};

// One way along the road between two neighbouring junctions, leaving junction `from`.
struct Lane {
  JunctionId from;
  Heading heading = Heading::North;
  constexpr bool operator==(const Lane&) const = default;
};

enum class Move { Straight, Left, Right };
Move move_between(Heading in, Heading out);

using Rgb = std::array<double, 3>;

struct Building {
  std::string name;
  Box2 box;
  double height = 10;
  Rgb color{};
  std::uint32_t look = 0;  // picks its windows and its roof
};

struct Park {
  std::string name;
  int column = 0, row = 0;
  Box2 area;  // the grass inside the pavements, drivable for off-road cars
};

class City {
 public:
  static constexpr double kLaneWidth = 3.5;
  static constexpr double kRoadHalf = kLaneWidth;  // one lane each way
  static constexpr double kPavement = 6;
  static constexpr double kBuildingLine = kRoadHalf + kPavement;  // from a road's centre line
  static constexpr double kBuildingSetback = 1;                   // lots start behind a low wall
  static constexpr double kTurnRadius = 14;                       // a lane's centre through a corner
  // The kerb of a corner follows the inner lane's turn, half a lane inside it.
  static constexpr double kKerbRadius = kTurnRadius - kLaneWidth / 2;
  static constexpr double kJunctionHalf = kRoadHalf + kKerbRadius;
  static constexpr double kCrossingFromCentre = kJunctionHalf + 2.25;
  static constexpr double kCrossingWidth = 3;
  static constexpr double kQuayEdge = 150;
  static constexpr double kWalkOffset = 8.25;     // pedestrians keep near the buildings
  static constexpr double kWaitingOffset = 6.25;  // passengers wait near the kerb

  City();

  int avenues() const { return static_cast<int>(avenue_x_.size()); }
  int streets() const { return static_cast<int>(street_z_.size()); }
  double avenue_x(int i) const { return avenue_x_.at(static_cast<std::size_t>(i)); }
  double street_z(int j) const { return street_z_.at(static_cast<std::size_t>(j)); }

  bool valid(JunctionId id) const { return id.i >= 0 && id.i < avenues() && id.j >= 0 && id.j < streets(); }
  Vec2d centre(JunctionId id) const { return {avenue_x(id.i), street_z(id.j)}; }
  std::optional<JunctionId> neighbour(JunctionId id, Heading h) const;
  bool has_arm(JunctionId id, Heading h) const { return neighbour(id, h).has_value(); }
  bool four_way(JunctionId id) const;
  JunctionId end(const Lane& lane) const { return *neighbour(lane.from, lane.heading); }
  bool valid(const Lane& lane) const { return valid(lane.from) && has_arm(lane.from, lane.heading); }
  // Centre to centre.
  double length(const Lane& lane) const { return distance(centre(lane.from), centre(end(lane))); }
  // On the lane's centre line, `d` metres on from the centre of the junction it leaves.
  Vec2d lane_point(const Lane& lane, double d) const;
  // Pedestrians cross every arm of a junction except the avenues' short stems down to the quay.
  bool has_crossing(JunctionId id, Heading arm) const;

  // How far before and after a junction's centre a lane leaves its straight for this move.
  static double turn_offset(Move m);
  // The lane's centre through a turn from `in` to `out` at the junction, from the straight it leaves to
  // the straight it joins, points at most `step` apart; empty for straight on.
  std::vector<Vec2d> turn_arc(JunctionId id, Heading in, Heading out, double step) const;

  int block_columns() const { return avenues() - 1; }
  int block_rows() const { return streets() - 1; }
  bool is_park(int column, int row) const;
  // The block between avenues c, c + 1 and streets r, r + 1, inside its pavements.
  Box2 block_lot(int column, int row) const;
  // The four lanes a car drives round a block, keeping it on its right.
  std::array<Lane, 4> block_loop(int column, int row) const;

  const std::vector<Building>& buildings() const { return buildings_; }
  const std::vector<Park>& parks() const { return parks_; }
  const std::vector<Box2>& water() const { return water_; }
  // The land under everything, up to the quay edge.
  Box2 ground() const;

 private:
  void lay_buildings();
  std::vector<double> avenue_x_, street_z_;
  std::vector<std::array<int, 2>> park_blocks_;
  std::vector<Building> buildings_;
  std::vector<Park> parks_;
  std::vector<Box2> water_;
};

struct JsonOptions {
  bool shapes = true;  // give every visible thing its Shape
};

// city.json: the city's objects, included once by the level scene as the object "City".
std::string city_json(const City& city, const JsonOptions& options);

}  // namespace content
