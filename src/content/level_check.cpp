/*
 * Walks a built level scene or menu scene and reports what would keep it from playing properly,
 * gathering findings as it goes instead of stopping at the first one. The level check reads the
 * buses, then collects the city's obstacles and road surfaces from outside the level manager and
 * the bus container, and hands both to the check of each level. A level adds its own obstacles to
 * a copy of the city, so levels cannot influence one another. Inside a level the start marker and
 * stop zones come first, then the traffic, then the route, because the later steps use the start
 * point and zones found earlier. Apart from the bus measurements, positions are world positions
 * flattened to the ground plane.
 */
#include "content/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "content/geometry.h"
#include "frontend/vehicle_manager.h"
#include "level/bus_function.h"
#include "level/bus_properties.h"
#include "level/game_play_controller.h"
#include "level/level_manager.h"
#include "platform/core/object.h"
#include "platform/navigation/navmesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/path_container.h"
#include "platform/visual/shape.h"
#include "stops/drop_parking.h"
#include "stops/parking_controller.h"
#include "stops/pick_parking.h"
#include "traffic/city_traffic_controller.h"
#include "traffic/off_road_traffic_controller.h"
#include "traffic/spline_move.h"

namespace content {

using busline::BusFunction;
using busline::BusProperties;
using busline::GamePlayController;
using busline::LevelManager;

using busline::CityTrafficController;
using busline::LoopType;
using busline::OffRoadTrafficController;
using busline::splineMove;

using busline::DropParking;
using busline::ParkingController;
using busline::PickParking;

using busline::VehicleManager;

// A finding about the scene as a whole has an empty level, and the prefix is then left out:
// "City/A: problem" instead of "Level 3: City/A: problem".
std::string Finding::text() const {
  std::string t = level.empty() ? "" : level + ": ";
  return t + object + ": " + problem;
}

namespace {

using Roots = std::span<const std::unique_ptr<bl::Object>>;

// Rounds to centimetres for messages only, so 1.239 reads "1.24 m"; comparisons use the unrounded
// value.
std::string metres(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f m", v);
  return buf;
}

std::string at(Vec2d p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", p.x, p.z);
  return buf;
}

// Drops the height, so a thing above or below another counts as being at the same place.
Vec2d ground(bl::Vec3 v) {
  return {v.x, v.z};
}
Vec2d place(const bl::Object& o) {
  return ground(o.transform().position());
}
// The yaw comes from the flattened forward vector, so tilt is ignored. A forward pointing straight
// up leaves x and z at zero, and atan2 then gives yaw 0.
double heading(const bl::Object& o) {
  return yaw_of(ground(o.transform().forward()));
}

// Visits the parent before its children, in child order, which is what "first found" means below.
// It does not ask whether an object is active: levels and stop zones are expected to be switched
// off, and they must still be checked.
void visit(const bl::Object& o, const std::function<void(const bl::Object&)>& fn) {
  fn(o);
  for (const auto& c : o.children()) visit(*c, fn);
}

void visit(Roots roots, const std::function<void(const bl::Object&)>& fn) {
  for (const auto& r : roots) visit(*r, fn);
}

// Returns the first match in visiting order, or null when there is none. The walk goes on to the
// end, but the null test keeps later matches from replacing the first.
template <typename T>
T* first_component(Roots roots) {
  T* found = nullptr;
  visit(roots, [&](const bl::Object& o) {
    if (!found) found = o.get_component<T>();
  });
  return found;
}

// Starts at the object itself, so a body on the same object counts as well as one on an ancestor.
// This keeps the colliders of moving things from being taken for buildings.
bool under_body(const bl::Object& o) {
  for (const bl::Object* p = &o; p; p = p->parent())
    if (p->get_component<bl::RigidBody>()) return true;
  return false;
}

// A box collider's outline on the ground.
Box2 outline(const bl::Object& o, const bl::BoxCollider& box) {
  // A mirrored object has a negative scale; without abs its half size would be negative and the
  // box would contain nothing. A size of 4 at scale -2 gives a half size of 4.
  bl::Vec3 s = o.transform().lossy_scale();
  Vec2d c = ground(o.transform().transform_point(box.center));
  return {c, std::abs(box.size.x * s.x) / 2, std::abs(box.size.z * s.z) / 2, heading(o)};
}

// The same outline for a drawn Shape, used for road pieces, which are recognised by what is shown
// and not by a collider.
Box2 outline(const bl::Object& o, const bl::Shape& shape) {
  bl::Vec3 s = o.transform().lossy_scale();
  Vec2d c = ground(o.transform().transform_point(shape.center));
  return {c, std::abs(shape.size.x * s.x) / 2, std::abs(shape.size.z * s.z) / 2, heading(o)};
}

// Keeps the object's path beside its outline, so that a finding can say what was hit.
struct Named {
  std::string path;
  Box2 box;
};

// What the level is played among: buildings, water, and the road surfaces.
struct Surroundings {
  std::vector<Named> buildings, water;
  std::vector<Box2> roads;
  // Rounded corners cut out of the road surfaces: a point inside one of these is off the road even
  // when a road box covers it.
  std::vector<Disc> kerbs;

  // Sorts one object by its box collider. A trigger tagged "water" is water and a solid box with
  // no rigid body above it is a building; other triggers, such as stop zones, are neither, so a
  // bus may drive through them.
  void collect(const bl::Object& o) {
    if (auto* box = o.get_component<bl::BoxCollider>()) {
      if (box->isTrigger && o.compare_tag("water"))
        water.push_back({o.path(), outline(o, *box)});
      else if (!box->isTrigger && !under_body(o))
        buildings.push_back({o.path(), outline(o, *box)});
    }
  }
  // The pointer leads into the vector, so it holds only until the next collect; collecting must be
  // finished before lookups begin.
  const Named* building_at(Vec2d p) const {
    for (const Named& b : buildings)
      if (b.box.contains(p)) return &b;
    return nullptr;
  }
  const Named* water_at(Vec2d p) const {
    for (const Named& w : water)
      if (w.box.contains(p)) return &w;
    return nullptr;
  }
  bool on_road(Vec2d p) const {
    // Kerbs are tested first because they lie on top of the road boxes. The rim itself still
    // counts as road, since a disc contains only points nearer than its radius.
    for (const Disc& k : kerbs)
      if (k.contains(p)) return false;
    // The centimetre of margin keeps rounding from opening a gap where two road pieces meet edge
    // to edge.
    for (const Box2& r : roads)
      if (r.contains(p, 0.01)) return true;
    return false;
  }
};

// The city's roads and kerbs: the Shapes under City/Roads and City/Kerbs.
void collect_roads(Roots roots, Surroundings& s) {
  for (const auto& r : roots) {
    // Only a root object called "City" supplies roads. With none, the road list stays empty, and
    // the route check reports that instead of calling each point off the road.
    if (r->name() != "City") continue;
    if (bl::Object* roads = r->find_child("Roads"))
      for (const auto& piece : roads->children())
        if (auto* shape = piece->get_component<bl::Shape>()) s.roads.push_back(outline(*piece, *shape));
    // A kerb is read as a disc around the piece's own position, and only its x size sets the
    // radius: size 2 at scale 12.25 gives a radius of 12.25.
    if (bl::Object* kerbs = r->find_child("Kerbs"))
      for (const auto& piece : kerbs->children())
        if (auto* shape = piece->get_component<bl::Shape>())
          s.kerbs.push_back(
              {place(*piece), std::abs(shape->size.x * piece->transform().lossy_scale().x) / 2});
  }
}

// Measurements of one bus, with the object borrowed from the scene. The half sizes stay 0 when the
// bus has no box collider, and the route check then falls back on its own minimum.
struct Bus {
  const bl::Object* object = nullptr;
  std::vector<Box2> wheels;  // in the bus's own frame
  double half_width = 0, half_length = 0;
};

// Holds the limits by reference, so they must outlive the checker. Findings keep the order in
// which the checks ran.
struct Checker {
  const CheckLimits& limits;
  std::vector<Finding> findings;

  void add(const std::string& level, const bl::Object& o, std::string problem) {
    findings.push_back({level, o.path(), std::move(problem)});
  }
};

// Measures the buses and checks how they are built. A faulty bus is still returned with whatever
// could be read, so the zone and route checks go on; without a container the list is empty.
std::vector<Bus> check_buses(Checker& c, Roots roots) {
  std::vector<Bus> buses;
  GamePlayController* controller = first_component<GamePlayController>(roots);
  bl::Object* vehicles = controller ? controller->vehicles.get() : nullptr;
  if (!vehicles) {
    c.findings.push_back({"", "GamePlayController", "the level scene has no bus container"});
    return buses;
  }
  if (vehicles->child_count() != 6)
    c.add("", *vehicles, "holds " + std::to_string(vehicles->child_count()) + " buses, not six");
  for (const auto& bus_object : vehicles->children()) {
    const bl::Object& bus = *bus_object;
    if (!bus.get_component<BusFunction>()) c.add("", bus, "is not a bus: it has no BusFunction");
    Bus b{&bus, {}, 0, 0};
    if (auto* body = bus.get_component<bl::BoxCollider>()) {
      b.half_width = body->size.x / 2;
      b.half_length = body->size.z / 2;
    }
    for (const auto& part : bus.children()) {
      const std::string& tag = part->tag();
      if (tag != "FrontLeftWheel" && tag != "FrontRightWheel" && tag != "BackLeftWheel" &&
          tag != "BackRightWheel")
        continue;
      if (auto* box = part->get_component<bl::BoxCollider>()) {
        // Wheel position plus collider centre gives the box in the bus's frame, taking the wheel
        // as neither turned nor scaled. A wheel at x 1.1 with a box 0.4 wide spans 0.9 to 1.3.
        bl::Vec3 p = part->transform().local_position() + box->center;
        b.wheels.push_back({{p.x, p.z}, box->size.x / 2, box->size.z / 2, 0});
      }
    }
    if (b.wheels.size() != 4)
      c.add("", bus, "has " + std::to_string(b.wheels.size()) + " wheel colliders, not four");
    // Every seat path begins at the door, where boarding passengers step in.
    const bl::Object* door = bus.find_child("door");
    if (!door) c.add("", bus, "has no door");
    // The seat paths are the children of the bus's first child, so the order of a bus's children
    // matters.
    if (bus.child_count() > 0 && door) {
      for (const auto& seat : bus.child(0).children()) {
        auto* path = seat->get_component<bl::PathContainer>();
        std::vector<bl::Vec3> points = path ? path->positions() : std::vector<bl::Vec3>{};
        if (points.empty()) {
          c.add("", *seat, "is no seat path: it has no PathContainer with waypoints");
          continue;
        }
        // Measured on the ground only, so a path may begin higher or lower than the door.
        double off = distance(ground(points.front()), place(*door));
        if (off > c.limits.door_reach) c.add("", *seat, "starts " + metres(off) + " from the bus's door");
      }
    }
    buses.push_back(std::move(b));
  }
  return buses;
}

// One stop in sequencer order. The box is in world space, and its yaw gives the direction in which
// the route must pass through.
struct Zone {
  const bl::Object* object = nullptr;
  Box2 box;
  bool pick = false;
};

// Without a path the list is empty. Later sampling then yields no points and the distance comes
// out as 1e300, so a missing path raises no false finding about walls or the start.
std::vector<Vec2d> path_points(const splineMove& walker) {
  std::vector<Vec2d> out;
  if (bl::PathContainer* p = walker.pathContainer.get())
    for (bl::Vec3 v : p->positions()) out.push_back(ground(v));
  return out;
}

bool loops(const splineMove& walker) {
  return walker.loopType != LoopType::none;
}

// Checks one level and adds to the findings. It gives up early in two cases, a level without
// children and a route of fewer than two points, because what follows needs a start marker or a
// direction of travel.
void check_level(Checker& c, const bl::Object& level, const Surroundings& city,
                 const std::vector<Bus>& buses) {
  const std::string L = level.name();
  // Works on a copy, because collecting this level's obstacles into the shared city would make
  // them block the levels checked after it.
  Surroundings here = city;
  visit(level, [&](const bl::Object& o) { here.collect(o); });
  if (level.child_count() == 0) {
    c.add(L, level, "is empty: its first child must be the start marker");
    return;
  }
  const bl::Object& start_marker = level.child(0);
  const Vec2d start = place(start_marker);

  // Tests a single point, not the object's extent. The building and water tests are separate, so
  // one point can give two findings.
  auto stands_clear = [&](const bl::Object& o, Vec2d p, const std::string& what) {
    if (const Named* b = here.building_at(p)) c.add(L, o, what + " inside " + b->path + " at " + at(p));
    if (const Named* w = here.water_at(p)) c.add(L, o, what + " in the water of " + w->path + " at " + at(p));
  };
  stands_clear(start_marker, start, "stands");

  // The stop sequencer and its zones.
  const bl::Object* sequencer = nullptr;
  visit(level, [&](const bl::Object& o) {
    if (!sequencer && o.get_component<ParkingController>()) sequencer = &o;
  });
  std::vector<Zone> zones;
  int picks = 0;
  if (!sequencer) {
    c.add(L, level, "has no stop sequencer (ParkingController)");
  } else {
    for (const auto& child : sequencer->children()) {
      const bl::Object& z = *child;
      // Counts both kinds together, so a zone with neither, with one of each or with two of the
      // same is reported.
      int kinds =
          static_cast<int>(z.get_components<PickParking>().size() + z.get_components<DropParking>().size());
      if (kinds != 1) c.add(L, z, "has " + std::to_string(kinds) + " zone components, not exactly one");
      bool pick = z.get_component<PickParking>() != nullptr;
      picks += pick;
      if (pick && !z.compare_tag("PickParkingPoints"))
        c.add(L, z, "is a pick-up zone not tagged \"PickParkingPoints\"");
      if (!pick && z.compare_tag("PickParkingPoints"))
        c.add(L, z, "is tagged \"PickParkingPoints\" but is no pick-up zone");
      if (z.active_self()) c.add(L, z, "starts active: the sequencer switches zones on itself");
      // Begins with a box of no size at the zone's position. A zone without a collider therefore
      // stays in the list, and its place in the order and its heading still serve the route check.
      Zone zone{&z, {place(z), 0, 0, heading(z)}, pick};
      if (auto* box = z.get_component<bl::BoxCollider>())
        zone.box = outline(z, *box);
      else
        c.add(L, z, "has no box collider to park in");
      zones.push_back(zone);
      stands_clear(z, zone.box.centre, "lies");
    }
    if (zones.empty())
      c.add(L, *sequencer, "has no stop zones");
    else if (!zones.back().object->get_component<DropParking>() || zones.back().pick)
      c.add(L, *zones.back().object, "is the last stop but not a drop-off");
  }

  for (const Zone& z : zones) {
    for (const Bus& b : buses) {
      // Compares wheel corners in the bus's frame directly with the zone's half sizes, as if the
      // bus stood centred and in line. A corner at x 1.3 fits a half width of 1.5 but not 1.2. A
      // bus with no wheels raises nothing here.
      bool fits = true;
      for (const Box2& w : b.wheels)
        for (Vec2d corner : w.corners())
          fits = fits && std::abs(corner.x) <= z.box.half_x && std::abs(corner.z) <= z.box.half_z;
      if (!fits) c.add(L, *z.object, "is too small for the wheels of " + b.object->name());
    }
    if (!z.pick) continue;
    if (z.object->child_count() == 0) {
      c.add(L, *z.object, "has no passengers waiting");
      continue;
    }
    // The passengers are the children of the zone's first child, so that holder has to come before
    // anything else in the zone.
    const bl::Object& holder = z.object->child(0);
    // The total of pick-up zones is the minimum at each one: in a level with three, 2 passengers
    // at any of them is a finding and 3 is enough.
    if (static_cast<int>(holder.child_count()) < picks)
      c.add(L, *z.object,
            std::to_string(holder.child_count()) + " passengers wait, fewer than the level's " +
                std::to_string(picks) + " pick-up zones");
    for (const auto& p : holder.children()) {
      auto* walker = p->get_component<splineMove>();
      if (!walker)
        c.add(L, *p, "is a passenger without a path walker");
      else if (loops(*walker))
        c.add(L, *p, "is a passenger whose walker loops: its arrival would never be counted");
      stands_clear(*p, place(*p), "stands");
    }
  }

  // Waiting passengers have path walkers too, but were checked with their zone; this keeps them
  // out of the pedestrians and city cars.
  auto in_zone = [&](const bl::Object& o) {
    for (const Zone& z : zones)
      if (o.is_descendant_of(*z.object)) return true;
    return false;
  };

  // Pedestrians, city cars and off-road cars.
  std::vector<std::pair<const bl::Object*, std::vector<Vec2d>>> walks, drives;
  std::vector<const bl::Object*> off_road;
  visit(level, [&](const bl::Object& o) {
    auto* walker = o.get_component<splineMove>();
    // Comes before the walker test because an off-road car need not have a splineMove and would
    // otherwise be passed over.
    if (o.get_component<OffRoadTrafficController>()) off_road.push_back(&o);
    if (!walker || in_zone(o)) return;
    // City cars are picked out before the tag is read, so a car tagged "Civilian" is still treated
    // as a car. Walkers that are neither are left alone.
    if (o.get_component<CityTrafficController>()) {
      drives.push_back({&o, path_points(*walker)});
    } else if (o.compare_tag("Civilian")) {
      if (!loops(*walker)) c.add(L, o, "is a pedestrian whose walker does not loop");
      if (!walker->pathContainer) c.add(L, o, "is a pedestrian with no path");
      walks.push_back({&o, path_points(*walker)});
      stands_clear(o, place(o), "stands");
    }
  });
  // The path is sampled as closed, so the leg from the last point back to the first is tested as
  // well. Each sample inside an obstacle gives its own finding, so one long crossing produces
  // several.
  for (auto& [o, points] : walks)
    for (Vec2d p : sample(points, 1, true)) stands_clear(*o, p, "walks");
  for (auto& [o, points] : drives)
    for (Vec2d p : sample(points, 1, true)) stands_clear(*o, p, "drives");

  if (!off_road.empty()) {
    // Off-road cars find their way on the level's own navigation mesh, over its drivable areas.
    bool mesh = false;
    std::vector<Box2> drivable;
    visit(level, [&](const bl::Object& o) {
      mesh = mesh || o.get_component<bl::NavigationMesh>();
      if (auto* area = o.get_component<bl::NavigationArea>(); area && area->area == bl::NavArea::Drivable) {
        bl::Vec3 s = o.transform().lossy_scale();
        drivable.push_back({ground(o.transform().transform_point(area->center)),
                            std::abs(area->size.x * s.x) / 2, std::abs(area->size.z * s.z) / 2, heading(o)});
      }
    });
    if (!mesh) c.add(L, level, "has off-road cars but no navigation mesh");
    int markers = 0;
    // Only direct children of the level count as markers; one nested deeper is neither counted nor
    // checked.
    for (const auto& child : level.children())
      if (child->compare_tag("OffRoadPos")) {
        ++markers;
        stands_clear(*child, place(*child), "stands");
        bool on = false;
        for (const Box2& d : drivable) on = on || d.contains(place(*child));
        if (!on) c.add(L, *child, "stands off the level's drivable ground");
      }
    if (markers < 4)
      c.add(L, level,
            "has off-road cars but " + std::to_string(markers) +
                " top-level \"OffRoadPos\" markers, not four or more");
    for (const bl::Object* car : off_road) {
      int t = car->get_component<OffRoadTrafficController>()->targetNo;
      if (t < 0 || t >= 4) c.add(L, *car, "starts with targetNo " + std::to_string(t) + ", outside 0..3");
    }
  }

  // Nothing that ends the level comes within reach of a bus standing at the start.
  for (const Named& w : here.water)
    if (double d = w.box.distance_to(start); d < c.limits.start_reach)
      c.add(L, start_marker, "has the water of " + w.path + " " + metres(d) + " away");
  // The closing leg counts here too, so a path whose points all lie far off is still reported if
  // its way back to the first point passes the start.
  for (auto& [o, points] : walks)
    if (double d = polyline_distance(start, points, true); d < c.limits.start_reach)
      c.add(L, *o, "walks " + metres(d) + " from the start marker");
  for (auto& [o, points] : drives) {
    if (double d = polyline_distance(start, points, true); d < c.limits.start_reach)
      c.add(L, *o, "drives " + metres(d) + " from the start marker");
    // One finding per car is enough, whichever zone it crosses; without the flag each further
    // sample inside a zone would add another.
    bool crossed = false;
    // The margin of 0.9 m widens the zone on all sides: with a half width of 2, a car's line up to
    // 2.9 m from the centre still counts as driving through.
    for (Vec2d p : sample(points, 0.5, true))
      for (const Zone& z : zones)
        if (!crossed && z.box.contains(p, 0.9)) {
          c.add(L, *o, "drives through the stop zone " + z.object->path() + " at " + at(p));
          crossed = true;
        }
  }

  // The route: from the start, on the road, through every zone in order along the zone's +z.
  const bl::Object* route_object = level.find_child("Route");
  auto* route_path = route_object ? route_object->get_component<bl::PathContainer>() : nullptr;
  std::vector<Vec2d> route;
  if (route_path)
    for (bl::Vec3 v : route_path->positions()) route.push_back(ground(v));
  // The steps below take legs between neighbouring points and index from size - 1, so a shorter
  // route must not get past here.
  if (route.size() < 2) {
    c.add(L, level, "has no route (an object \"Route\" with a PathContainer of two points or more)");
    return;
  }
  if (double d = distance(route.front(), start); d > 1)
    c.add(L, *route_object, "starts " + metres(d) + " from the start marker");
  if (city.roads.empty()) {
    c.add(L, *route_object, "cannot be checked against the road: the city has no road surfaces");
  } else {
    for (Vec2d p : sample(route, 0.5))
      if (!here.on_road(p)) {
        c.add(L, *route_object, "leaves the road at " + at(p));
        // Stops at the first point off the road, since the samples after it would mostly repeat
        // the same departure every half metre.
        break;
      }
  }
  // The smallest footprint tested is 2.6 m by 12 m. The widest and the longest bus may be
  // different ones, so the box covers them all at once.
  double half_w = 1.3, half_l = 6;
  for (const Bus& b : buses)
    half_w = std::max(half_w, b.half_width), half_l = std::max(half_l, b.half_length);
  {
    std::vector<Vec2d> line = sample(route, 1);
    bool hit = false;
    // Puts the bus's box on each sample, facing the next one. The last sample has no next one to
    // face, so the loop ends before it.
    for (std::size_t k = 0; k + 1 < line.size() && !hit; ++k) {
      Vec2d dir = line[k + 1] - line[k];
      // Repeated points give no direction to turn the box to.
      if (dir.length() < 1e-6) continue;
      Box2 bus{line[k], half_w, half_l, yaw_of(dir)};
      for (const Named& b : here.buildings)
        if (overlap(bus, b.box)) {
          c.add(L, *route_object, "takes the bus into " + b.path + " at " + at(line[k]));
          hit = true;
          break;
        }
      // Buildings are tested against the whole footprint, water only against the centre of the
      // bus.
      if (const Named* w = here.water_at(line[k]); w && !hit) {
        c.add(L, *route_object, "runs into the water of " + w->path + " at " + at(line[k]));
        hit = true;
      }
    }
  }
  // Distance driven from the start to each route point, with one entry per point: legs of 30 m and
  // 40 m give 0, 30, 70.
  std::vector<double> along{0};
  for (std::size_t k = 1; k < route.size(); ++k)
    along.push_back(along.back() + distance(route[k - 1], route[k]));
  // How far along the route the last stop was found; it moves on only when a zone is reached.
  double from = 0;
  // The dot product of two unit vectors is at least this, about 0.996, when they point within 5
  // degrees of each other.
  const double aligned = std::cos(5 * kPiOf<double> / 180);
  for (const Zone& z : zones) {
    Vec2d fwd = facing(z.box.yaw);
    double found = -1;
    for (std::size_t k = 0; k + 1 < route.size() && found < 0; ++k) {
      // Skips legs that end before the previous stop. The leg holding that stop stays in, so two
      // zones on one straight can both be matched.
      if (along[k + 1] < from) continue;
      Vec2d a = route[k], b = route[k + 1], ab = b - a;
      double len = ab.length();
      // The length test comes first, which keeps the division from meeting a leg of zero length.
      if (len < 1e-9 || dot(ab * (1 / len), fwd) < aligned) continue;
      // The share of the leg at which it passes nearest the zone's centre. On a leg from (0, 0) to
      // (0, 40) with the centre at (0.3, 25), t is 1000 / 1600 = 0.625, the miss is 0.3 m and the
      // stop lies 25 m into the leg.
      double t = std::clamp(dot(z.box.centre - a, ab) / (len * len), 0.0, 1.0);
      if (distance(a + ab * t, z.box.centre) <= c.limits.through_zone) found = along[k] + t * len;
    }
    if (found < 0) {
      c.add(L, *z.object,
            "is not reached: the route does not pass through its centre along its +z after the stop before");
      // Leaves the position at the last stop that was reached, so one missed zone does not make
      // the later ones fail.
      continue;
    }
    // In line with the zone for the last stretch before its centre.
    if (found < c.limits.approach) {
      c.add(L, *z.object, "has no straight approach of " + metres(c.limits.approach) + " along the route");
    } else {
      for (double s = found - c.limits.approach; s <= found; s += 0.5) {
        // Finds the first route point beyond s, which is the far end of the leg holding s. With 0,
        // 30, 70, an s of 30 gives 2; an s of 70 gives 3, past the end, and the clamp brings it
        // back to 2.
        std::size_t k =
            static_cast<std::size_t>(std::upper_bound(along.begin(), along.end(), s) - along.begin());
        k = std::clamp<std::size_t>(k, 1, route.size() - 1);
        double seg = along[k] - along[k - 1];
        // Interpolates along the leg; a leg of zero length has nothing to divide by, so its end
        // point is used.
        Vec2d p = seg > 0 ? route[k - 1] + (route[k] - route[k - 1]) * ((s - along[k - 1]) / seg) : route[k];
        // Only the sideways offset from the zone's centre line counts here, since the points are
        // meant to lie far behind the centre.
        if (std::abs(dot(p - z.box.centre, right_of(fwd))) > c.limits.through_zone) {
          c.add(L, *z.object,
                "has no straight approach of " + metres(c.limits.approach) + " along the route");
          break;
        }
      }
    }
    from = found;
  }
}

}  // namespace

// Runs all checks of a level scene. Without a LevelManager there are no levels to look at, so it
// returns early with what the bus check found.
std::vector<Finding> check_level_scene(Roots roots, const CheckLimits& limits) {
  Checker c{limits, {}};
  std::vector<Bus> buses = check_buses(c, roots);
  const bl::Object* manager = nullptr;
  visit(roots, [&](const bl::Object& o) {
    if (!manager && o.get_component<LevelManager>()) manager = &o;
  });
  if (!manager) {
    c.findings.push_back({"", "LevelManager", "the level scene has no LevelManager"});
    return c.findings;
  }
  GamePlayController* controller = first_component<GamePlayController>(roots);
  const bl::Object* vehicles = controller ? controller->vehicles.get() : nullptr;
  Surroundings city;
  for (const auto& r : roots)
    visit(*r, [&](const bl::Object& o) {
      // Levels are left out of the shared city because each adds its own obstacles later;
      // otherwise one level's walls would stand in all the others. The container itself is
      // compared separately from its descendants.
      if (o.is_descendant_of(*manager) || &o == manager) return;
      // Parked buses must not become buildings that the route then runs into.
      if (vehicles && (o.is_descendant_of(*vehicles) || &o == vehicles)) return;
      city.collect(o);
    });
  collect_roads(roots, city);
  // A limit of 0 or less turns the count off, so a scene with any number of levels can be checked.
  if (limits.levels > 0 && static_cast<int>(manager->child_count()) != limits.levels)
    c.add(
        "", *manager,
        "holds " + std::to_string(manager->child_count()) + " levels, not " + std::to_string(limits.levels));
  for (const auto& level : manager->children()) {
    // A level that starts active is reported and still checked in full.
    if (level->active_self())
      c.add(level->name(), *level, "starts active: the LevelManager switches on the one played");
    check_level(c, *level, city, buses);
  }
  return c.findings;
}

// The menu scene only needs its buses counted and identified. Without a container there is nothing
// to count, so that is the single finding; an empty result means no fault was found.
std::vector<Finding> check_showroom(Roots roots) {
  std::vector<Finding> out;
  VehicleManager* showroom = first_component<VehicleManager>(roots);
  bl::Object* vehicles = showroom ? showroom->vehicles.get() : nullptr;
  if (!vehicles) return {{"", "VehicleManager", "the menu scene has no showroom buses"}};
  if (vehicles->child_count() != 6)
    out.push_back(
        {"", vehicles->path(), "holds " + std::to_string(vehicles->child_count()) + " buses, not six"});
  for (const auto& bus : vehicles->children())
    if (!bus->get_component<BusProperties>())
      out.push_back({"", bus->path(), "is not a bus: it has no BusProperties"});
  return out;
}

}  // namespace content
