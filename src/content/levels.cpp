/*
 * Turns ten hand-written level plans into the JSON of scenes set on one shared city, along with
 * the figures for a table of how hard each one is. A plan is first laid out: its stops are joined
 * lane by lane into a route of points, and its zones are sized. The parts of the scene are then
 * built from that layout, the stops first, because they fill in the zone boxes that pedestrians
 * and city cars keep clear of. A plan that does not fit the city ends in an exception naming its
 * level, so nothing is written for it.
 */
#include "content/levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <queue>
#include <stdexcept>
#include <tuple>

#include "content/looks.h"
#include "content/scene_json.h"

namespace content {

namespace {

constexpr double kStraightStep = 8;   // route points along straights
constexpr double kArcStep = 3;        // and through turns
constexpr double kApproach = 25;      // in line with a zone before its centre
constexpr double kRunOut = 5;         // and after it
constexpr double kRouteTail = 8;      // the route carries on this far past the last zone
constexpr double kClearOfStart = 20;  // traffic and pedestrians keep this far from the start
constexpr double kGentleGap = 25;     // and this far from a gentle level's route
constexpr double kMarkerHalfX = 20, kMarkerHalfZ = 40;  // the off-road cars' round in a park
constexpr double kPassengerSide = 4.5;                  // waiting passengers, right of the zone's centre
// The far edge of a crossing, measured from the centre of its junction, with a metre to spare. A
// stop zone may not reach nearer than this to a junction that has a crossing on its road.
constexpr double kCrossingEnd = City::kCrossingFromCentre + City::kCrossingWidth / 2 + 1;
constexpr double kBumperReach = 3;  // how far ahead of its nose a car sees the bus

Lane north(int i, int j) {
  return {{i, j}, Heading::North};
}
Lane south(int i, int j) {
  return {{i, j}, Heading::South};
}
Lane west(int i, int j) {
  return {{i, j}, Heading::West};
}

// `d` is measured along the lane from the junction it leaves, the same measure that lane_point
// takes.
StopPlan pick(Lane lane, double d) {
  return {StopKind::Pick, lane, d};
}
StopPlan drop(Lane lane, double d) {
  return {StopKind::Drop, lane, d};
}

std::string lane_text(const Lane& l) {
  return "junction " + std::to_string(l.from.i) + "," + std::to_string(l.from.j) + " heading " +
         name_of(l.heading);
}

// Every lane of the city, in a fixed order.
std::vector<Lane> all_lanes(const City& city) {
  // The order matters beyond tidiness: find_way uses a lane's place in this list as its number and
  // breaks ties by it, so another order could change which of two equally long routes a level
  // gets.
  std::vector<Lane> out;
  for (int i = 0; i < city.avenues(); ++i)
    for (int j = 0; j < city.streets(); ++j)
      for (Heading h : {Heading::North, Heading::East, Heading::South, Heading::West})
        if (city.has_arm({i, j}, h)) out.push_back({{i, j}, h});
  return out;
}

// The lanes after `from`, up to and including `to`, along the shortest way that makes at least `turns`
// turns at junctions. No U-turns: a bus does not turn round in a junction.
std::vector<Lane> find_way(const City& city, const Lane& from, const Lane& to, int turns) {
  // Dijkstra's search over pairs of a lane and the turns made so far. The same lane reached with
  // one turn and with two counts as two places, so a longer way with enough turns is not thrown
  // out by a shorter one with too few.
  const std::vector<Lane> lanes = all_lanes(city);
  // A lane that is not in the list comes out as lanes.size(), which is no lane at all, so the
  // lanes passed in must exist. plan_route checks each stop's lane before it asks for a way.
  auto index = [&](const Lane& l) {
    return static_cast<int>(std::find(lanes.begin(), lanes.end(), l) - lanes.begin());
  };
  using State = std::tuple<double, int, int>;  // cost, lane, turns made (capped)
  // std::greater puts the cheapest state on top. Equal costs fall back on the lane's number and
  // then the turns made, which keeps the result the same from run to run.
  std::priority_queue<State, std::vector<State>, std::greater<>> open;
  std::map<std::pair<int, int>, double> best;
  std::map<std::pair<int, int>, std::pair<int, int>> came_from;
  // Records a way to a state if it is strictly cheaper than the one known. An equal cost is
  // refused, so the first way found stays.
  auto relax = [&](double cost, int lane, int made, std::pair<int, int> parent) {
    auto key = std::make_pair(lane, made);
    auto it = best.find(key);
    if (it != best.end() && it->second <= cost) return;
    best[key] = cost;
    came_from[key] = parent;
    open.push({cost, lane, made});
  };
  // The start costs nothing, and its parent of -1 marks the root at which the walk back stops.
  relax(0, index(from), 0, {-1, -1});
  while (!open.empty()) {
    auto [cost, li, made] = open.top();
    open.pop();
    // The queue cannot lower an entry's cost, so a cheaper way is pushed as a second entry; the
    // dearer one is skipped here when its turn comes.
    if (best[{li, made}] < cost) continue;
    const Lane& lane = lanes[static_cast<std::size_t>(li)];
    // Requiring a cost above 0 keeps the start itself from counting as an arrival. The first state
    // to pass is the cheapest, since states leave the queue in order of cost.
    if (lane == to && made >= turns && cost > 0) {
      std::vector<Lane> way;
      // Walks from the goal back to the root and stops before adding it, so `from` is left out of
      // the way. The caller already has that lane at the end of its route and would otherwise hold
      // it twice.
      for (std::pair<int, int> k{li, made}; came_from[k].first >= 0; k = came_from[k])
        way.push_back(lanes[static_cast<std::size_t>(k.first)]);
      std::reverse(way.begin(), way.end());
      return way;
    }
    JunctionId at = city.end(lane);
    for (Heading h : {Heading::North, Heading::East, Heading::South, Heading::West}) {
      if (h == reverse(lane.heading) || !city.has_arm(at, h)) continue;
      Lane next{at, h};
      // The cost is the full length of each lane entered, plus 1 for a turn. The count of turns
      // stops at `turns`: with 2 asked for, a third turn still counts as 2, so there are at most
      // three states to a lane.
      bool turn = h != lane.heading;
      // a turn costs a little, so straight on wins a tie
      relax(cost + city.length(next) + (turn ? 1 : 0), index(next), std::min(turns, made + (turn ? 1 : 0)),
            {li, made});
    }
  }
  throw std::runtime_error("no way from " + lane_text(from) + " to " + lane_text(to));
}

// Counts the changes of heading between lanes `a` and `b`, both included. It reads lanes[k + 1] up
// to `b` itself, so `b` must be a valid index.
int turns_along(const std::vector<Lane>& lanes, std::size_t a, std::size_t b) {
  int n = 0;
  for (std::size_t k = a; k < b; ++k) n += lanes[k].heading != lanes[k + 1].heading;
  return n;
}

// Drops a point within a millimetre of the last one. Straights and arcs share their end points,
// and without this the path would hold segments of no length, which have no direction.
void push_point(std::vector<Vec2d>& points, Vec2d p) {
  if (points.empty() || distance(points.back(), p) > 0.001) points.push_back(p);
}

// Points every `step` or less from a to b along a straight, through the given distances on it.
void push_straight(std::vector<Vec2d>& points, Vec2d a, Vec2d b, std::vector<double> through, double step) {
  // The division by `len` below needs two different ends; plan_route throws before it gets here
  // with a straight of no length. `through` is measured from `a`, not from the start of the lane.
  double len = distance(a, b);
  through.push_back(0);
  through.push_back(len);
  std::sort(through.begin(), through.end());
  for (std::size_t k = 1; k < through.size(); ++k) {
    double s0 = through[k - 1], s1 = through[k];
    // Each piece is cut into equal parts no longer than `step`. Level 1 starts at 25 with its
    // first stop at 60, so 35 m in steps of 8 gives 4.375, rounded up to 5 parts of 7 m. The tiny
    // subtraction keeps an exact 40 m at 5 parts when rounding error would make it 6.
    int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / step - 1e-9)));
    for (int q = 0; q <= n; ++q) push_point(points, a + (b - a) * ((s0 + (s1 - s0) * q / n) / len));
  }
}

// The route as lanes and as points. The lanes serve to count turns and to find the junctions
// passed; the points serve for distances and for the path that is written out.
struct PlannedRoute {
  std::vector<Lane> lanes;
  std::vector<std::size_t> stop_lane;  // index into lanes, per stop
  std::vector<Vec2d> points;
  // Starts above any real count, so that the first pair of stops replaces it through std::min.
  int fewest_turns = 1000;
};

// Works in two passes: the first strings the stops together as lanes, the second draws those lanes
// as points. The second needs the whole list, because where a straight ends depends on the turn
// into the lane after it.
PlannedRoute plan_route(const City& city, const LevelPlan& plan) {
  PlannedRoute r;
  r.lanes.push_back(plan.start);
  // How far along the last lane the bus stands, which tells whether a stop on that same lane still
  // lies ahead.
  double at = plan.start_d;
  for (std::size_t k = 0; k < plan.stops.size(); ++k) {
    const StopPlan& s = plan.stops[k];
    if (!city.valid(s.lane)) throw std::runtime_error("stop " + std::to_string(k + 1) + " is on no road");
    // The way from the start to the first stop is free of the turn rule, which holds between
    // stops.
    int need = k == 0 ? 0 : plan.turns_between_stops;
    std::size_t before = r.lanes.size() - 1;
    // A stop further along the same lane adds no lanes, as with all three of level 1. If turns are
    // asked for, even a stop ahead on this lane is reached by a way round.
    if (!(s.lane == r.lanes.back() && s.d > at && need == 0)) {
      std::vector<Lane> way = find_way(city, r.lanes.back(), s.lane, need);
      r.lanes.insert(r.lanes.end(), way.begin(), way.end());
    }
    // `before` is the lane of the stop before this one, so the turns counted are those between the
    // two stops. The drive from the start to the first stop is left out.
    if (k > 0) r.fewest_turns = std::min(r.fewest_turns, turns_along(r.lanes, before, r.lanes.size() - 1));
    r.stop_lane.push_back(r.lanes.size() - 1);
    at = s.d;
  }
  // With a single stop there is no pair to count, and the starting value of 1000 would otherwise
  // end up in the table.
  if (plan.stops.size() < 2) r.fewest_turns = 0;

  // Reads the last stop, so the plan must have one; lay_out refuses an empty plan before calling
  // this.
  const double end_d = plan.stops.back().d + kRouteTail;
  for (std::size_t m = 0; m < r.lanes.size(); ++m) {
    const Lane& lane = r.lanes[m];
    bool last = m + 1 == r.lanes.size();
    // A lane's straight begins where the arc from the lane before it ends, and stops where the arc
    // into the next one begins. The first lane starts at the bus instead, and the last ends a
    // little past the final stop.
    double s0 = m == 0 ? plan.start_d : City::turn_offset(move_between(r.lanes[m - 1].heading, lane.heading));
    double s1 =
        last ? end_d
             : city.length(lane) - City::turn_offset(move_between(lane.heading, r.lanes[m + 1].heading));
    if (s1 <= s0) throw std::runtime_error("the route has no straight along " + lane_text(lane));
    std::vector<double> through;
    for (std::size_t k = 0; k < plan.stops.size(); ++k) {
      if (r.stop_lane[k] != m) continue;
      double d = plan.stops[k].d;
      // The run in is measured from the start of the straight, not from the stop before it. In
      // level 1 the first stop has 60 - 25 = 35 m against the 25 needed. The last stop meets the
      // run out by itself, as the tail of 8 m is longer than 5.
      if (d - s0 < kApproach || s1 - d < kRunOut)
        throw std::runtime_error("stop " + std::to_string(k + 1) + " has no straight run in and out along " +
                                 lane_text(lane));
      through.push_back(d - s0);
    }
    push_straight(r.points, city.lane_point(lane, s0), city.lane_point(lane, s1), through, kStraightStep);
    if (!last)
      for (Vec2d p : city.turn_arc(city.end(lane), lane.heading, r.lanes[m + 1].heading, kArcStep))
        push_point(r.points, p);
  }
  return r;
}

// A car's round of a block, starting half way along one of its sides.
std::vector<Vec2d> block_round(const City& city, int column, int row, int phase) {
  // `phase` picks which of the four sides the round begins on; 2 begins on the side opposite to 0.
  // The shape of the round is the same either way.
  std::array<Lane, 4> loop = city.block_loop(column, row);
  std::vector<Vec2d> points;
  for (int q = 0; q < 4; ++q) {
    const Lane& lane = loop[static_cast<std::size_t>((q + phase) % 4)];
    const Lane& next = loop[static_cast<std::size_t>((q + phase + 1) % 4)];
    // The corners are all right turns, so `t` is where a straight begins after one. It places the
    // last point, on the starting side behind the first point, so that the closing leg runs
    // straight along that side.
    double t = City::turn_offset(Move::Right), len = city.length(lane);
    if (q == 0) push_point(points, city.lane_point(lane, len / 2));
    for (Vec2d p : city.turn_arc(city.end(lane), lane.heading, next.heading, kArcStep)) push_point(points, p);
    if (q == 3) push_point(points, city.lane_point(next, t));
  }
  // the walker closes the round itself, from the last point back to the first
  return points;
}

struct Walk {
  // A closed round: the leg from the last point back to the first is part of it, though the first
  // point is not repeated.
  std::vector<Vec2d> points;
  double to_route = 0;    // nearest approach to the route
  std::size_t along = 0;  // the route point it comes nearest to
};

// Pedestrians' rounds: along both pavements of a road and over it at both ends, or round a junction over
// all four of its crossings.
std::vector<std::vector<Vec2d>> pedestrian_rounds(const City& city) {
  std::vector<std::vector<Vec2d>> out;
  const double cross = City::kCrossingFromCentre, side = City::kWalkOffset;
  for (int i = 0; i < city.avenues(); ++i)
    for (int j = 0; j < city.streets(); ++j) {
      JunctionId id{i, j};
      // Looking just north and east takes each road once, from one of its two ends; all four
      // headings would give every round twice.
      for (Heading h : {Heading::North, Heading::East}) {
        auto other = city.neighbour(id, h);
        if (!other || !city.has_crossing(id, h) || !city.has_crossing(*other, reverse(h))) continue;
        Vec2d f = unit(h), r = right_of(f);
        Vec2d c1 = city.centre(id) + f * cross, c2 = city.centre(*other) - f * cross;
        // The order makes a rectangle: along the right-hand pavement, over the far crossing, back
        // along the other pavement. The closing leg goes over the near crossing, which is why both
        // ends must have one.
        out.push_back({c1 + r * side, c2 + r * side, c2 - r * side, c1 - r * side});
      }
    }
  for (int i = 0; i < city.avenues(); ++i)
    for (int j = 0; j < city.streets(); ++j) {
      JunctionId id{i, j};
      // The round crosses all four arms, so a junction missing one has nowhere for it to go. Three
      // points to an arm make twelve in all.
      if (!city.four_way(id)) continue;
      Vec2d c = city.centre(id);
      std::vector<Vec2d> round;
      for (Heading h : {Heading::North, Heading::East, Heading::South, Heading::West}) {
        Vec2d f = unit(h), r = right_of(f);  // over the arm ahead, then round the corner to the next one
        round.push_back(c + f * cross - r * side);
        round.push_back(c + f * cross + r * side);
        round.push_back(c + f * side + r * side);
      }
      out.push_back(round);
    }
  return out;
}

// `closed` is about `shape` alone. The shape is measured at sampled points, so the result can come
// out slightly larger than the true gap but not smaller.
double to_polyline(const std::vector<Vec2d>& shape, const std::vector<Vec2d>& line, bool closed) {
  double best = 1e300;
  for (Vec2d p : sample(shape, 1, closed)) best = std::min(best, polyline_distance(p, line));
  return best;
}

// Compares with the route's own points rather than the lines between them, because the index is
// what is wanted: it tells how far along the route a round lies. On a tie the earlier point stays.
std::size_t nearest_index(const std::vector<Vec2d>& shape, const std::vector<Vec2d>& line) {
  std::size_t best = 0;
  double bd = 1e300;
  for (Vec2d p : sample(shape, 2, true))
    for (std::size_t k = 0; k < line.size(); ++k)
      if (double d = distance(p, line[k]); d < bd) bd = d, best = k;
  return best;
}

Json passenger_walker() {
  Json f = Json::object();
  f["speed"] = 2.5;
  f["pathType"] = "Linear";
  f["pathMode"] = "TopDown2D";
  return f;
}

Json animator() {
  Json f = Json::object();
  f["floatParameters"] = Json::array({"Speed", "Direction"});
  f["boolParameters"] = Json::array({"PersonInBus"});
  return f;
}

// Bodies are kinematic throughout: they are moved by their walkers or agents and are not pushed
// about by the physics.
Json body(double mass) {
  Json f = Json::object();
  f["mass"] = num(mass);
  f["isKinematic"] = true;
  return f;
}

Json circle(double radius, bool trigger = false) {
  Json f = Json::object();
  if (trigger) f["isTrigger"] = true;
  f["radius"] = num(radius);
  return f;
}

// The same size as the shape in car_look, and the bumper takes its width and the 2.1 m to the nose
// from it. Change these three together.
Json car_box() {
  Json f = Json::object();
  f["size"] = vec3(1.8, 1.5, 4.2);
  return f;
}

Json car_look(std::size_t k) {
  return role_shape("Car", in_turn(bl::palette::kCarPaints, k), 1.8, 1.5, 4.2);
}

// A car sees the bus a few metres ahead through a trigger on its nose, and stands before it touches: a
// kinematic car that only stopped on contact would shove the bus on by metres.
Node bumper() {
  Json f = Json::object();
  f["isTrigger"] = true;
  f["size"] = vec3(1.8, 1.5, kBumperReach);
  Node n("Bumper");
  // 2.1 is half the car's length of 4.2. The trigger's centre lies 2.1 + 1.5 = 3.6 m ahead of the
  // car's centre, so it covers 2.1 to 5.1 m: from the nose to 3 m beyond it.
  n.at({0, 2.1 + kBumperReach / 2});
  n.add("BoxCollider", std::move(f));
  return n;
}

// With `local`, the node stands on the first point and its children are offsets from there, so
// `points` must not be empty. Otherwise the node stays at the origin and the children carry
// positions in the city.
Node path_node(const std::string& name, const std::vector<Vec2d>& points, bool local) {
  Node n(name);
  Vec2d origin = local ? points.front() : Vec2d{};
  if (local) n.at(origin);
  n.add("PathContainer");
  for (std::size_t k = 0; k < points.size(); ++k) {
    Node p("P" + std::to_string(k + 1));
    p.at(points[k] - origin);
    n.add(std::move(p));
  }
  return n;
}

// The first of a kind goes without a number: Pedestrian, Pedestrian2, Pedestrian3.
std::string numbered(const std::string& base, int k) {
  return k == 1 ? base : base + std::to_string(k);
}

}  // namespace

// Built once, on the first call, and kept for the rest of the program, so references to the plans
// stay valid.
const std::vector<LevelPlan>& level_plans() {
  static const std::vector<LevelPlan> plans = [] {
    // The autopilot times below are entered by hand and not worked out from the stops. A change to
    // a plan's stops leaves its time, and the star times made from it, as they were until a new
    // one is put in.
    std::vector<LevelPlan> p(10);
    // Level 1: up avenue 2 from the origin to the quay, three stops on one straight.
    p[0] = {.number = 1,
            .start = north(2, 2),
            .start_d = 25,
            .stops = {pick(north(2, 2), 60), pick(north(2, 2), 100), drop(north(2, 2), 140)},
            .turns_between_stops = 0,
            .city_cars = 1,
            .pedestrians = 1,
            .off_road_cars = 0,
            .share = 2,
            .end_slack = 2.5,
            .side_slack = 0.85,
            .gentle = true,
            .autopilot_seconds = 38};
    // Asking for 0 turns does not forbid them. These stops have three different headings, so the
    // route has to turn on the way to each of the last two.
    p[1] = {.number = 2,
            .start = north(3, 2),
            .start_d = 30,
            .stops = {pick(north(3, 2), 80), pick(west(3, 3), 46), drop(south(2, 3), 75)},
            .turns_between_stops = 0,
            .city_cars = 1,
            .pedestrians = 1,
            .off_road_cars = 0,
            .share = 2,
            .end_slack = 2.3,
            .side_slack = 0.85,
            .gentle = true,
            .autopilot_seconds = 74};
    // From level 3 on, each stop is two turns from the last: round a corner and back (an S-bend), or
    // round a block and back down the next road.
    p[2] = {
        .number = 3,
        .start = north(1, 1),
        .start_d = 30,
        .stops = {pick(north(1, 1), 95), drop(north(2, 2), 90), pick(south(3, 3), 70), drop(south(2, 2), 60)},
        .turns_between_stops = 2,
        .city_cars = 2,
        .pedestrians = 2,
        .off_road_cars = 0,
        .share = 2,
        .end_slack = 2.1,
        .side_slack = 0.85,
        .gentle = false,
        .autopilot_seconds = 174};
    // From here `share` is 1 where it was 2. Three pick-ups now put 3 people at each stop, while
    // level 3, with two pick-ups, has 2 * 2 = 4.
    p[3] = {.number = 4,
            .start = south(3, 3),
            .start_d = 30,
            .stops = {pick(south(3, 3), 100), pick(south(2, 2), 70), drop(north(1, 1), 100),
                      pick(north(2, 2), 120), drop(south(1, 3), 80)},
            .turns_between_stops = 2,
            .city_cars = 2,
            .pedestrians = 3,
            .off_road_cars = 1,
            .share = 1,
            .end_slack = 1.9,
            .side_slack = 0.85,
            .gentle = false,
            .autopilot_seconds = 226};
    // Slack is added on both sides of the wheels, so going from 1.9 to 1.7 at the ends makes the
    // zone 0.4 m shorter, and from 0.85 to 0.8 at the sides makes it 0.1 m narrower.
    p[4] = {.number = 5,
            .start = north(3, 0),
            .start_d = 30,
            .stops = {pick(north(3, 0), 70), drop(north(2, 1), 80), pick(south(3, 2), 100),
                      pick(south(4, 1), 60), drop(north(5, 0), 90)},
            .turns_between_stops = 2,
            .city_cars = 3,
            .pedestrians = 3,
            .off_road_cars = 1,
            .share = 1,
            .end_slack = 1.7,
            .side_slack = 0.8,
            .gentle = false,
            .autopilot_seconds = 237};
    p[5] = {.number = 6,
            .start = south(5, 3),
            .start_d = 40,
            .stops = {pick(south(5, 3), 100), pick(south(4, 2), 70), drop(south(3, 1), 90),
                      pick(north(2, 0), 80), pick(north(1, 1), 70), drop(south(0, 2), 80)},
            .turns_between_stops = 2,
            .city_cars = 3,
            .pedestrians = 4,
            .off_road_cars = 2,
            .share = 1,
            .end_slack = 1.5,
            .side_slack = 0.8,
            .gentle = false,
            .autopilot_seconds = 290};
    p[6] = {
        .number = 7,
        .start = north(0, 0),
        .start_d = 30,
        .stops = {pick(north(0, 0), 90), drop(north(1, 1), 110), pick(north(2, 2), 80), drop(south(3, 3), 90),
                  pick(south(4, 2), 100), pick(south(5, 1), 70), drop(north(4, 0), 90)},
        .turns_between_stops = 2,
        .city_cars = 4,
        .pedestrians = 4,
        .off_road_cars = 2,
        .share = 1,
        .end_slack = 1.3,
        .side_slack = 0.8,
        .gentle = false,
        .autopilot_seconds = 333};
    p[7] = {
        .number = 8,
        .start = north(5, 0),
        .start_d = 30,
        .stops = {pick(north(5, 0), 90), pick(south(4, 1), 80), drop(north(3, 0), 100), pick(north(2, 1), 70),
                  drop(north(1, 2), 90), pick(south(2, 3), 110), drop(south(1, 2), 110)},
        .turns_between_stops = 2,
        .city_cars = 5,
        .pedestrians = 5,
        .off_road_cars = 3,
        .share = 1,
        .end_slack = 1.1,
        .side_slack = 0.8,
        .gentle = false,
        .autopilot_seconds = 348};
    p[8] = {.number = 9,
            .start = south(0, 3),
            .start_d = 30,
            .stops = {pick(south(0, 3), 100), pick(north(1, 2), 100), drop(south(2, 3), 70),
                      pick(south(3, 2), 70), pick(south(4, 1), 100), drop(north(5, 0), 80),
                      pick(north(4, 1), 110), drop(north(3, 2), 100)},
            .turns_between_stops = 2,
            .city_cars = 5,
            .pedestrians = 6,
            .off_road_cars = 3,
            .share = 1,
            .end_slack = 0.9,
            .side_slack = 0.75,
            .gentle = false,
            .autopilot_seconds = 394};
    // Four off-road cars is as many as there are markers in the park, so here each marker has one
    // car at the start.
    p[9] = {.number = 10,
            .start = north(1, 0),
            .start_d = 30,
            .stops = {pick(north(1, 0), 110), pick(south(2, 1), 80), drop(north(3, 0), 120),
                      pick(north(4, 1), 60), drop(north(5, 2), 90), pick(south(4, 3), 80),
                      pick(south(3, 2), 110), drop(north(2, 1), 120)},
            .turns_between_stops = 2,
            .city_cars = 6,
            .pedestrians = 6,
            .off_road_cars = 4,
            .share = 1,
            .end_slack = 0.75,
            .side_slack = 0.75,
            .gentle = false,
            .autopilot_seconds = 412};
    return p;
  }();
  return plans;
}

namespace {

// What the parts of a level are laid out from.
struct LevelLayout {
  // The city and the plan are held by reference and must outlive the layout.
  const City& city;
  const LevelPlan& plan;
  PlannedRoute route;
  Vec2d start;
  double zone_w = 0, zone_l = 0;
  // `waiting` is the number of people at each pick-up, not in the whole level.
  int picks = 0, drops = 0, waiting = 0;
  // Empty until stop_zones has run. Pedestrians and city cars built before that would find no
  // zones to keep clear of.
  std::vector<Box2> zones;
  bool shapes = true;  // each rider, car and zone carries the Shape it is drawn as
};

// The stop sequencer with a zone a stop, each with its waiting passengers; the zones' boxes go to
// `layout.zones`, for the traffic and the pedestrians to keep clear of.
Node stop_zones(LevelLayout& layout) {
  const City& city = layout.city;
  const LevelPlan& plan = layout.plan;
  const double zone_w = layout.zone_w, zone_l = layout.zone_l;
  const int drops = layout.drops, waiting = layout.waiting;
  std::vector<Box2>& zones = layout.zones;
  Node stops("Stops");
  Json sequencer = Json::object();
  sequencer["totalParkingPoints"] = static_cast<int>(plan.stops.size());
  stops.add("ParkingController", sequencer);
  int pick_no = 0, drop_no = 0;
  for (const StopPlan& s : plan.stops) {
    Vec2d c = city.lane_point(s.lane, s.d);
    // The box takes half sizes, while the trigger below takes full ones; both describe the same
    // zone.
    zones.push_back({c, zone_w / 2, zone_l / 2, yaw_of(s.lane.heading)});
    // a zone lies between the crossings (or the junctions) at either end of its road
    double near = city.has_crossing(s.lane.from, s.lane.heading) ? kCrossingEnd : City::kJunctionHalf;
    double far =
        city.has_crossing(city.end(s.lane), reverse(s.lane.heading)) ? kCrossingEnd : City::kJunctionHalf;
    // Both ends of the zone are checked, not just its centre, so giving a plan more end slack can
    // make a stop fail here that fitted before.
    if (s.d - zone_l / 2 < near || s.d + zone_l / 2 > city.length(s.lane) - far)
      throw std::runtime_error("a zone on " + lane_text(s.lane) + " runs into a junction or a crossing");
    bool is_pick = s.kind == StopKind::Pick;
    // Pick-ups are numbered even when there is one. A lone drop-off is plain Drop, and several
    // become Drop1, Drop2 and so on.
    Node zone(is_pick      ? "Pick" + std::to_string(++pick_no)
              : drops == 1 ? "Drop"
                           : "Drop" + std::to_string(++drop_no));
    // Zones are written switched off, so none of them is live when the scene loads.
    zone.active = false;
    zone.at(c).turned(yaw_of(s.lane.heading));
    Json trigger = Json::object();
    trigger["isTrigger"] = true;
    trigger["size"] = vec3(zone_w, 2, zone_l);
    zone.add("BoxCollider", trigger);
    Json marker = Json::object();
    marker["sprite"] = "stop";
    zone.add("MinimapMarker", marker);
    zone.add(is_pick ? "PickParking" : "DropParking");
    if (layout.shapes)
      zone.add("Shape",
               role_shape("Zone", rgb_of(is_pick ? bl::palette::kPickZone : bl::palette::kDropZone)));
    if (is_pick) {
      zone.tag = "PickParkingPoints";
      Node holder("Passengers");
      // People stand 2 m apart until the line would pass 9 m, then closer: 5 waiting stand 2 m
      // apart, 7 stand 9 / 6 = 1.5 m apart. One person alone gets 0, which avoids a division by
      // zero.
      double spacing = waiting > 1 ? std::min(2.0, 9.0 / (waiting - 1)) : 0;
      for (int q = 0; q < waiting; ++q) {
        Node p("Passenger" + std::to_string(q + 1));
        p.tag = "Passangers";
        // Offsets from the zone's centre, so the line turns with the zone and is centred on it.
        // Four people stand at -3, -1, 1 and 3 m along the road.
        p.at({kPassengerSide, (q - (waiting - 1) / 2.0) * spacing});
        p.add("RigidBody", body(70)).add("CircleCollider", circle(0.3)).add("splineMove", passenger_walker());
        p.add("MoveAnimator").add("Animator", animator());
        if (layout.shapes)
          p.add("Shape",
                role_shape("Person", in_turn(bl::palette::kShirts, 3 * pick_no + 5 * q + plan.number)));
        holder.add(std::move(p));
      }
      zone.add(std::move(holder));
    }
    stops.add(std::move(zone));
  }

  return stops;
}

// Pedestrians, spread along the route (a gentle level keeps them off it).
void add_pedestrians(const LevelLayout& layout, std::vector<Node>& top) {
  const City& city = layout.city;
  const LevelPlan& plan = layout.plan;
  const PlannedRoute& route = layout.route;
  const Vec2d start = layout.start;
  const std::vector<Box2>& zones = layout.zones;
  std::vector<Walk> walks;
  for (auto& round : pedestrian_rounds(city)) {
    Walk w{round, to_polyline(round, route.points, true), nearest_index(round, route.points)};
    // Measured against the start as a line of one point. This holds for gentle levels and the
    // others alike.
    if (to_polyline(round, {start}, true) < kClearOfStart) continue;
    // The two kinds of level want opposite things: a gentle one takes rounds at least 25 m from
    // the route, the others take rounds that come within a metre of it, so that people cross the
    // bus's way.
    if (plan.gentle ? w.to_route < kGentleGap : w.to_route > 1) continue;
    bool near_zone = false;
    for (const Box2& z : zones)
      for (Vec2d p : sample(round, 1, true)) near_zone = near_zone || z.contains(p, 3);
    if (!near_zone) walks.push_back(std::move(w));
  }
  // Gentle levels list the nearest rounds first; the others list them in the order the bus meets
  // them, which the spread below relies on. The stable sort keeps ties in the order the rounds
  // were made.
  std::stable_sort(walks.begin(), walks.end(), [&](const Walk& a, const Walk& b) {
    return plan.gentle ? a.to_route < b.to_route : a.along < b.along;
  });
  if (static_cast<int>(walks.size()) < plan.pedestrians)
    throw std::runtime_error("too few pedestrian rounds");
  for (int k = 0; k < plan.pedestrians; ++k) {
    // A gentle level takes the first rounds on the list. The others take them at even gaps: with
    // 10 rounds and 3 pedestrians, numbers 0, 3 and 6. The check above ensures that no round is
    // taken twice.
    const Walk& w =
        plan.gentle
            ? walks[static_cast<std::size_t>(k)]
            : walks[static_cast<std::size_t>(k) * walks.size() / static_cast<std::size_t>(plan.pedestrians)];
    std::string path = numbered("PedestrianPath", k + 1);
    top.push_back(path_node(path, w.points, true));
    Node ped(numbered("Pedestrian", k + 1));
    ped.tag = "Civilian";
    ped.at(w.points.front()).turned(yaw_of(w.points[1] - w.points[0]));
    Json walker = Json::object();
    // The walker finds its path by name, so the name here must match that of the path node just
    // added and be unique in the level.
    walker["pathContainer"] = path;
    walker["onStart"] = true;
    walker["loopType"] = "loop";
    walker["speed"] = 1.4;
    walker["pathType"] = "Linear";
    walker["pathMode"] = "TopDown2D";
    ped.add("RigidBody", body(70)).add("CircleCollider", circle(0.4)).add("splineMove", walker);
    ped.add("MoveAnimator").add("Animator", animator());
    if (layout.shapes)
      ped.add("Shape", role_shape("Person", in_turn(bl::palette::kShirts, 2 * k + plan.number)));
    // A trigger of 1.2 m around the body's 0.4 m, with the same tag, so a bus is noticed before it
    // touches the person.
    Node reach("Reach");
    reach.tag = "Civilian";
    reach.add("CircleCollider", circle(1.2, true));
    ped.add(std::move(reach));
    top.push_back(std::move(ped));
  }
}

// Off-road cars go round the park nearest the route. Returns whether the level needs a navigation mesh.
bool add_off_road_cars(const LevelLayout& layout, std::vector<Node>& top) {
  const City& city = layout.city;
  const LevelPlan& plan = layout.plan;
  const PlannedRoute& route = layout.route;
  if (plan.off_road_cars <= 0) return false;
  const Park* park = nullptr;
  // Distances are taken from the route's points to the park's area, and the first park found wins
  // a tie.
  double best = 1e300;
  for (const Park& p : city.parks())
    for (Vec2d q : route.points)
      if (double d = p.area.distance_to(q); d < best) best = d, park = &p;
  Vec2d c = park->area.centre;
  Node field("Field");
  field.at(c);
  Json area = Json::object();
  area["size"] = vec3(2 * park->area.half_x, 0, 2 * park->area.half_z);
  area["area"] = "Drivable";
  field.add("NavigationArea", area);
  top.push_back(field);
  // The corners go round the rectangle in order, 40 by 80 m, so a car bound for the next one
  // drives along a side and not across the middle.
  const Vec2d corners[] = {{c.x - kMarkerHalfX, c.z - kMarkerHalfZ},
                           {c.x + kMarkerHalfX, c.z - kMarkerHalfZ},
                           {c.x + kMarkerHalfX, c.z + kMarkerHalfZ},
                           {c.x - kMarkerHalfX, c.z + kMarkerHalfZ}};
  for (int k = 0; k < 4; ++k) {
    Node m("OffRoadPos" + std::to_string(k + 1));
    m.tag = "OffRoadPos";
    m.at(corners[k]);
    top.push_back(m);
  }
  // each car starts on a marker, heading for the next one
  const int starts[] = {0, 2, 1, 3};
  // The first two cars start at opposite corners, the next two fill the corners between. After
  // four the starts repeat, and a fifth car would stand on the first one's marker.
  for (int k = 0; k < plan.off_road_cars; ++k) {
    int from = starts[k % 4], target = (from + 1) % 4;
    Node car(numbered("OffRoadCar", k + 1));
    car.at(corners[from]).turned(yaw_of(corners[target] - corners[from]));
    Json agent = Json::object();
    agent["speed"] = 6;
    agent["stoppingDistance"] = 1.5;
    agent["acceleration"] = 4;
    Json controller = Json::object();
    // The target counts from 0 while the markers' names count from 1: a car that starts at
    // OffRoadPos1 gets target 1, which is OffRoadPos2.
    controller["targetNo"] = target;
    car.add("RigidBody", body(1200)).add("BoxCollider", car_box()).add("NavMeshAgent", agent);
    car.add(bumper());
    car.add("OffRoadTrafficController", controller);
    // The added 3 shifts the paints against those of the city cars, which count from the level's
    // number alone.
    if (layout.shapes) car.add("Shape", car_look(k + 3 + plan.number));
    top.push_back(std::move(car));
  }
  return true;
}

// City cars round the blocks nearest the route, never through a stop zone.
void add_city_cars(const LevelLayout& layout, std::vector<Node>& top) {
  const City& city = layout.city;
  const LevelPlan& plan = layout.plan;
  const PlannedRoute& route = layout.route;
  const Vec2d start = layout.start;
  const std::vector<Box2>& zones = layout.zones;
  // Both ends of every lane on the route; a junction in the middle is listed twice, which does no
  // harm to the search.
  std::vector<JunctionId> route_junctions;
  for (const Lane& l : route.lanes) route_junctions.push_back(l.from), route_junctions.push_back(city.end(l));
  auto on_route = [&](JunctionId id) {
    return std::find(route_junctions.begin(), route_junctions.end(), id) != route_junctions.end();
  };

  struct Round {
    int column, row;
    double to_route;
  };
  std::vector<Round> rounds;
  for (int col = 0; col < city.block_columns(); ++col)
    for (int row = 0; row < city.block_rows(); ++row) {
      // A block is dropped if it shares a lane with a stop, if its round passes within a metre of
      // a zone, or if it comes too near the start. It may share other roads with the route, except
      // in a gentle level.
      std::array<Lane, 4> loop = city.block_loop(col, row);
      bool clear = true;
      for (const Lane& l : loop)
        for (const StopPlan& s : plan.stops) clear = clear && !(l == s.lane);
      std::vector<Vec2d> path = block_round(city, col, row, 0);
      for (const Box2& z : zones)
        for (Vec2d p : sample(path, 1, true)) clear = clear && !z.contains(p, 1);
      clear = clear && polyline_distance(start, path, true) >= kClearOfStart;
      // The four lanes of the loop start at its four corners, so looking at `from` covers every
      // junction of the block.
      if (plan.gentle)
        for (const Lane& l : loop) clear = clear && !on_route(l.from);
      if (clear) rounds.push_back({col, row, to_polyline(path, route.points, true)});
    }
  std::stable_sort(rounds.begin(), rounds.end(),
                   [](const Round& a, const Round& b) { return a.to_route < b.to_route; });
  // Without this, `loops` below would be 0 and the remainder taken by it undefined. A plan with no
  // city cars never enters that loop.
  if (plan.city_cars > 0 && rounds.empty())
    throw std::runtime_error("no block for the city cars to go round");
  // one car a block while there are blocks enough, then a second one half a round behind
  std::size_t loops = std::min(rounds.size(), static_cast<std::size_t>(plan.city_cars));
  for (int k = 0; k < plan.city_cars; ++k) {
    // With 6 cars and 4 blocks, cars 0 to 3 take a block each from its first side, and cars 4 and
    // 5 share blocks 0 and 1 from the opposite side. Two cars a block is as many as get starting
    // points of their own.
    const Round& r = rounds[static_cast<std::size_t>(k) % loops];
    int phase = (static_cast<std::size_t>(k) / loops) % 2 == 0 ? 0 : 2;
    std::vector<Vec2d> points = block_round(city, r.column, r.row, phase);
    std::string path = numbered("CityCarPath", k + 1);
    top.push_back(path_node(path, points, true));
    Node car(numbered("CityCar", k + 1));
    car.at(points.front()).turned(yaw_of(points[1] - points[0]));
    Json walker = Json::object();
    walker["pathContainer"] = path;
    walker["onStart"] = true;
    walker["loopType"] = "loop";
    walker["closeLoop"] = false;
    walker["speed"] = 8;
    walker["pathType"] = "Linear";
    walker["pathMode"] = "TopDown2D";
    car.add("RigidBody", body(1200)).add("BoxCollider", car_box()).add("splineMove", walker);
    car.add(bumper());
    car.add("CityTrafficController");
    if (layout.shapes) car.add("Shape", car_look(k + plan.number));
    top.push_back(std::move(car));
  }
}

LevelFigures figures_of(const LevelLayout& layout) {
  const LevelPlan& plan = layout.plan;
  const PlannedRoute& route = layout.route;
  LevelFigures f;
  const int picks = layout.picks, waiting = layout.waiting;
  const double zone_w = layout.zone_w, zone_l = layout.zone_l;
  f.number = plan.number;
  f.stops = static_cast<int>(plan.stops.size());
  f.picks = picks;
  f.waiting = waiting;
  f.zone_width = zone_w, f.zone_length = zone_l, f.end_slack = plan.end_slack, f.side_slack = plan.side_slack;
  f.city_cars = plan.city_cars, f.pedestrians = plan.pedestrians, f.off_road_cars = plan.off_road_cars;
  f.fewest_turns = route.fewest_turns;
  f.route_length = length_of(route.points);
  // Three minutes for each step in level number: 180 s for level 1, 1800 s for level 10.
  // scene_components works out the same clock for the stars, so change both together.
  f.clock = 180.0 * plan.number;
  f.careful_time = f.route_length / kCarefulSpeed + kSecondsPerStop * f.stops;
  // Refuses a level that even a steady drive, with its time at each stop, could not finish before
  // the clock runs out.
  if (f.careful_time > f.clock) throw std::runtime_error("the route takes longer than the clock");
  return f;
}

// The plan laid out on the city: its route, where the bus starts, the zones' size and how many ride.
LevelLayout lay_out(const City& city, const LevelPlan& plan, const JsonOptions& options) {
  // Comes before the layout because plan_route reads the last stop. Ending on a drop-off also
  // means that nobody is picked up after the final chance to get off.
  if (plan.stops.empty() || plan.stops.back().kind != StopKind::Drop)
    throw std::runtime_error("the last stop must be a drop-off");
  // The counts of stops are left at 0 here and filled in just below. The zone is the rectangle of
  // the bus's wheels with the plan's slack on each side.
  LevelLayout layout{.city = city,
                     .plan = plan,
                     .route = plan_route(city, plan),
                     .start = city.lane_point(plan.start, plan.start_d),
                     .zone_w = 2 * (kWheelsHalfWidth + plan.side_slack),
                     .zone_l = 2 * (kWheelsHalfLength + plan.end_slack),
                     .zones = {},
                     .shapes = options.shapes};
  // The choice yields the counter itself, not a copy, so the 1 is added to the right field of the
  // layout.
  for (const StopPlan& s : plan.stops) (s.kind == StopKind::Pick ? layout.picks : layout.drops) += 1;
  layout.waiting = layout.picks * plan.share;
  return layout;
}

struct LevelObjects {
  std::vector<Node> top;    // in the file's order
  bool needs_mesh = false;  // off-road cars drive on a navigation mesh
};

// The start, the stops and the route, then the people and the traffic, which keep clear of the stops'
// zones: the stops are laid out first.
LevelObjects level_objects(LevelLayout& layout) {
  const City& city = layout.city;
  const LevelPlan& plan = layout.plan;
  Node stops = stop_zones(layout);
  LevelObjects out;
  std::vector<Node>& top = out.top;
  Node marker("StartMarker");
  marker.at(layout.start).turned(yaw_of(plan.start.heading));
  top.push_back(marker);
  if (plan.number == 1) {
    // a spot on the open road, where the driving test sets the bus down
    Node road("Road");
    // 100 m on from the start along the same lane, 125 m from its junction with the start at 25.
    road.at(city.lane_point(plan.start, plan.start_d + 100));
    top.push_back(road);
  }
  top.push_back(std::move(stops));
  top.push_back(path_node("Route", layout.route.points, false));
  // top.back() is the route just added, so this must stay ahead of the calls that add more
  // objects.
  if (layout.shapes) top.back().add("Shape", role_shape("Route", {0.75, 0.95, 1.0}));
  add_pedestrians(layout, top);
  out.needs_mesh = add_off_road_cars(layout, top);
  add_city_cars(layout, top);
  return out;
}

// The scene's own components: the navigation mesh where it is needed, and the star times where the
// autopilot's time is known.
Json scene_components(const LevelPlan& plan, bool needs_mesh) {
  Json components = Json::array();
  if (needs_mesh) {
    Json mesh = Json::object();
    mesh["type"] = "NavigationMesh";
    components.push_back(mesh);
  }
  // A time of 0 means none is known yet; the level then gets no star times at all.
  if (plan.autopilot_seconds > 0) {
    const double clock = 180.0 * plan.number;
    // Both times are what is left on the clock after a drive at some multiple of the autopilot's
    // time, rounded down to whole seconds. For level 1 that is 180 less the pace times 38.
    Json stars = Json::object();
    stars["type"] = "LevelStars";
    stars["fields"]["twoStars"] =
        static_cast<int>(std::floor(clock - kTwoStarsPace * plan.autopilot_seconds));
    stars["fields"]["threeStars"] =
        static_cast<int>(std::floor(clock - kThreeStarsPace * plan.autopilot_seconds));
    components.push_back(stars);
  }
  return components;
}

std::string level_json(const LevelObjects& objects, const LevelPlan& plan) {
  Json file = Json::object();
  Json list = Json::array();
  for (const Node& n : objects.top) list.push_back(n.to_json());
  file["objects"] = std::move(list);
  Json components = scene_components(plan, objects.needs_mesh);
  // The key is left out when there are no components, rather than written as an empty list.
  if (!components.empty()) file["components"] = std::move(components);
  return dump(file);
}

}  // namespace

GeneratedLevel generate_level(const City& city, const LevelPlan& plan, const JsonOptions& options) {
  try {
    // Not const, because level_objects fills in its zones on the way.
    LevelLayout layout = lay_out(city, plan, options);
    const LevelObjects objects = level_objects(layout);
    GeneratedLevel out;
    out.figures = figures_of(layout);
    out.json = level_json(objects, plan);
    return out;
  } catch (const std::runtime_error& e) {
    // The errors thrown further down speak of a stop or a lane but not of the level, so its number
    // is put in front here. Exceptions of other kinds pass through as they are.
    throw std::runtime_error("level " + std::to_string(plan.number) + ": " + e.what());
  }
}

Content generate_content(const JsonOptions& options) {
  // One city serves all the levels, so the routes fit the roads that are written to the city's own
  // file.
  City city;
  Content out;
  out.files.push_back({"city/city.json", city_json(city, options)});
  for (const LevelPlan& plan : level_plans()) {
    // A level that fails throws out of the whole call, so the caller gets a complete set or
    // nothing.
    GeneratedLevel level = generate_level(city, plan, options);
    out.files.push_back({"levels/level" + std::to_string(plan.number) + ".json", std::move(level.json)});
    out.levels.push_back(level.figures);
  }
  return out;
}

std::string difficulty_table(const std::vector<LevelFigures>& levels) {
  auto fixed = [](double v, int digits) {
    // snprintf cuts a number that is too long instead of writing past the end; metres and seconds
    // of this size fit with room to spare.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return std::string(buf);
  };
  std::string t =
      "| level | stops (pick-ups) | waiting at each | zone (m) | slack ends / sides (m) | city cars | "
      "pedestrians | "
      "off-road cars | fewest turns between stops | route (m) | careful time (s) | clock (s) |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  // Each row must keep the twelve columns of the header above, in the same order. Lengths and
  // times are rounded to whole numbers, zones and slack to two decimals.
  for (const LevelFigures& f : levels) {
    t += "| " + std::to_string(f.number) + " | " + std::to_string(f.stops) + " (" + std::to_string(f.picks) +
         ") | " + std::to_string(f.waiting) + " | " + fixed(f.zone_width, 2) + " x " +
         fixed(f.zone_length, 2) + " | " + fixed(f.end_slack, 2) + " / " + fixed(f.side_slack, 2) + " | " +
         std::to_string(f.city_cars) + " | " + std::to_string(f.pedestrians) + " | " +
         std::to_string(f.off_road_cars) + " | " + std::to_string(f.fewest_turns) + " | " +
         fixed(f.route_length, 0) + " | " + fixed(f.careful_time, 0) + " | " + fixed(f.clock, 0) + " |\n";
  }
  return t;
}

}  // namespace content
