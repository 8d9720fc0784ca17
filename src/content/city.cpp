#include "content/city.h"

#include <cmath>
#include <cstdint>

#include "content/levels.h"
#include "content/looks.h"
#include "content/scene_json.h"
#include "platform/visual/palette.h"

namespace content {

Vec2d unit(Heading h) {
  switch (h) {
    case Heading::North:
      return {0, 1};
    case Heading::East:
      return {1, 0};
    case Heading::South:
      return {0, -1};
    case Heading::West:
      return {-1, 0};
  }
  return {};
}

double yaw_of(Heading h) {
  return 90.0 * static_cast<int>(h);
}

Heading reverse(Heading h) {
  return static_cast<Heading>((static_cast<int>(h) + 2) % 4);
}

const char* name_of(Heading h) {
  static const char* const names[] = {"N", "E", "S", "W"};
  return names[static_cast<int>(h)];
}

Move move_between(Heading in, Heading out) {
  int turn = (static_cast<int>(out) - static_cast<int>(in) + 4) % 4;
  return turn == 1 ? Move::Right : turn == 3 ? Move::Left : Move::Straight;
}

namespace {

// Small deterministic scatter for building sizes and colours.
std::uint32_t scatter(int a, int b, int c) {
  std::uint32_t h = 2166136261u;
  for (int v : {a, b, c}) {
    h ^= static_cast<std::uint32_t>(v + 1000);
    h *= 16777619u;
    h ^= h >> 13;
  }
  return h;
}

const Rgb kFacades[] = {{0.72, 0.45, 0.36}, {0.78, 0.74, 0.66}, {0.55, 0.6, 0.66}, {0.66, 0.62, 0.52},
                        {0.48, 0.5, 0.55},  {0.82, 0.8, 0.74},  {0.6, 0.42, 0.35}, {0.42, 0.52, 0.6},
                        {0.86, 0.7, 0.48},  {0.5, 0.62, 0.52},  {0.9, 0.88, 0.84}, {0.62, 0.36, 0.3}};
constexpr int kFacadeCount = sizeof kFacades / sizeof kFacades[0];

Box2 span(double x0, double x1, double z0, double z1) {
  return {{(x0 + x1) / 2, (z0 + z1) / 2}, (x1 - x0) / 2, (z1 - z0) / 2, 0};
}

}  // namespace

City::City() {
  // Avenue 2 runs up from the first level's start at the origin; a long block between the two northern
  // streets leaves it free of junctions up to the quay.
  for (int i = 0; i < 6; ++i) avenue_x_.push_back(-161.75 + 80.0 * i);
  street_z_ = {-355, -190, -25, 140};
  park_blocks_ = {{1, 1}, {3, 2}, {4, 0}};
  for (std::size_t k = 0; k < park_blocks_.size(); ++k) {
    auto [c, r] = park_blocks_[k];
    parks_.push_back({"Park" + std::to_string(k + 1), c, r, block_lot(c, r)});
  }
  lay_buildings();
  Box2 land = ground();
  double x0 = land.centre.x - land.half_x, width = 2 * land.half_x;
  for (int k = 0; k < 5; ++k)
    water_.push_back(span(x0 + width * k / 5, x0 + width * (k + 1) / 5, kQuayEdge, kQuayEdge + 80));
}

std::optional<JunctionId> City::neighbour(JunctionId id, Heading h) const {
  JunctionId n = id;
  switch (h) {
    case Heading::North:
      ++n.j;
      break;
    case Heading::East:
      ++n.i;
      break;
    case Heading::South:
      --n.j;
      break;
    case Heading::West:
      --n.i;
      break;
  }
  if (!valid(id) || !valid(n)) return std::nullopt;
  return n;
}

bool City::four_way(JunctionId id) const {
  for (Heading h : {Heading::North, Heading::East, Heading::South, Heading::West})
    if (!has_arm(id, h)) return false;
  return true;
}

Vec2d City::lane_point(const Lane& lane, double d) const {
  Vec2d f = unit(lane.heading);
  return centre(lane.from) + f * d + right_of(f) * (kLaneWidth / 2);
}

bool City::has_crossing(JunctionId id, Heading arm) const {
  if (!has_arm(id, arm)) return false;
  bool quay = id.j == streets() - 1;
  return !(quay && arm == Heading::South);
}

double City::turn_offset(Move m) {
  switch (m) {
    case Move::Right:
      return kTurnRadius + kLaneWidth / 2;
    case Move::Left:
      return kTurnRadius - kLaneWidth / 2;
    case Move::Straight:
      return 0;
  }
  return 0;
}

std::vector<Vec2d> City::turn_arc(JunctionId id, Heading in, Heading out, double step) const {
  Move m = move_between(in, out);
  if (m == Move::Straight) return {};
  double t = turn_offset(m), half = kLaneWidth / 2;
  Vec2d c = centre(id), fi = unit(in), fo = unit(out);
  Vec2d entry = c - fi * t + right_of(fi) * half;
  Vec2d exit = c + fo * t + right_of(fo) * half;
  Vec2d pivot = m == Move::Right ? entry + right_of(fi) * kTurnRadius : entry - right_of(fi) * kTurnRadius;
  double a0 = std::atan2(entry.z - pivot.z, entry.x - pivot.x);
  double sweep = m == Move::Right ? -kPiOf<double> / 2 : kPiOf<double> / 2;
  int n = std::max(2, static_cast<int>(std::ceil(kTurnRadius * kPiOf<double> / 2 / step)));
  std::vector<Vec2d> out_points;
  for (int k = 0; k <= n; ++k) {
    double a = a0 + sweep * k / n;
    out_points.push_back(pivot + Vec2d{std::cos(a), std::sin(a)} * kTurnRadius);
  }
  out_points.back() = exit;
  return out_points;
}

bool City::is_park(int column, int row) const {
  for (auto [c, r] : park_blocks_)
    if (c == column && r == row) return true;
  return false;
}

Box2 City::block_lot(int column, int row) const {
  return span(avenue_x(column) + kBuildingLine, avenue_x(column + 1) - kBuildingLine,
              street_z(row) + kBuildingLine, street_z(row + 1) - kBuildingLine);
}

std::array<Lane, 4> City::block_loop(int column, int row) const {
  return {Lane{{column, row}, Heading::North}, Lane{{column, row + 1}, Heading::East},
          Lane{{column + 1, row + 1}, Heading::South}, Lane{{column + 1, row}, Heading::West}};
}

Box2 City::ground() const {
  return span(avenue_x(0) - 60, avenue_x(avenues() - 1) + 60, street_z(0) - 60, kQuayEdge);
}

void City::lay_buildings() {
  const double inset = kBuildingLine + kBuildingSetback, gap = 5;
  int serial = 0;
  auto add = [&](Box2 slot, int a, int b, int k) {
    std::uint32_t h = scatter(a, b, k);
    // Not every building fills its plot: the gaps between them vary.
    double yard = static_cast<double>(h % 4);
    Building bld;
    bld.name = "Building" + std::to_string(++serial);
    bld.box = slot;
    bld.height = 8 + 4.0 * static_cast<double>((h >> 4) % 7);
    bld.color = kFacades[(h >> 8) % kFacadeCount];
    bld.look = h >> 12;
    if (slot.half_x < slot.half_z)
      bld.box.half_z -= yard / 2;
    else
      bld.box.half_x -= yard / 2;
    buildings_.push_back(bld);
  };
  for (int c = 0; c < block_columns(); ++c)
    for (int r = 0; r < block_rows(); ++r) {
      if (is_park(c, r)) continue;
      double x0 = avenue_x(c) + inset, x1 = avenue_x(c + 1) - inset;
      double z0 = street_z(r) + inset, z1 = street_z(r + 1) - inset;
      double w = (x1 - x0 - gap) / 2, d = (z1 - z0 - 3 * gap) / 4;
      int k = 0;
      for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 4; ++row) {
          double bx0 = x0 + col * (w + gap), bz0 = z0 + row * (d + gap);
          add(span(bx0, bx0 + w, bz0, bz0 + d), c, r, k++);
        }
    }
  // A ring of buildings round the land side of the city, so every outer road has a street front.
  const double depth = 20, piece = 30;
  double west = avenue_x(0) - inset, east = avenue_x(avenues() - 1) + inset;
  double south = street_z(0) - inset, north = street_z(streets() - 1) - inset;
  int k = 0;
  for (double z = south - depth; z + piece <= north + 0.01; z += piece + gap) {
    add(span(west - depth, west, z, z + piece), -1, 0, k);
    add(span(east, east + depth, z, z + piece), -1, 1, k++);
  }
  for (double x = west; x + piece <= east + 0.01; x += piece + gap)
    add(span(x, x + piece, south - depth, south), -1, 2, k++);
}

namespace {

constexpr Rgb rgb(bl::palette::Colour c) {
  return {c.r, c.g, c.b};
}

const Rgb kAsphalt = rgb(bl::palette::kAsphalt);
const Rgb kPaving = rgb(bl::palette::kPaving);
const Rgb kLot = rgb(bl::palette::kLot);
const Rgb kGrass = rgb(bl::palette::kGrass);
const Rgb kLand = rgb(bl::palette::kLand);
const Rgb kWater = rgb(bl::palette::kWater);
const Rgb kPaint = rgb(bl::palette::kPaint);
const Rgb kCentreLine = rgb(bl::palette::kCentreLine);
const Rgb kTrunk = rgb(bl::palette::kTrunk);
const Rgb kLeaves = rgb(bl::palette::kLeaves);

// Heights of the layers' tops: road under paint, pavements a kerb above the road, lots and lawns on top.
constexpr double kRoadTop = 0.04, kPaintTop = 0.05, kPavementTop = 0.15, kLotTop = 0.17;

std::string junction_name(JunctionId id) {
  return std::to_string(id.i) + "_" + std::to_string(id.j);
}

// A solid of the city's decoration, `lift` its middle's height, offset `x` and `z` in its object's frame.
// Nothing of it collides: it is only seen.
Json solid(const char* kind, double sx, double sy, double sz, double x, double lift, double z,
           const Rgb& color, bool shadow = true) {
  Json f = Json::object();
  f["kind"] = kind;
  f["size"] = vec3(sx, sy, sz);
  f["center"] = vec3(x, lift, z);
  f["color"] = content::rgb(color);
  if (!shadow) f["castsShadow"] = false;
  return f;
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// A building's look beyond its block: a band of windows round each floor, lit or not, and on top a
// narrower upper storey, a plant room or a parapet, so the skyline varies. All above or just outside the
// collider's box, which stays as it is.
void dress_building(Node& n, const Building& b) {
  const double w = 2 * b.box.half_x, d = 2 * b.box.half_z;
  Json windows = role_shape("Windows", rgb_of(bl::palette::kWindowLit), w, b.height, d);
  windows["center"] = vec3(0, b.height / 2, 0);
  n.add("Shape", std::move(windows));
  const Rgb roof = rgb_of(bl::palette::kRoof);
  switch (b.look % 4) {
    case 0: {  // a set-back upper storey with its own windows
      const double up = 5 + 4.0 * static_cast<double>((b.look >> 3) % 3);
      n.add("Shape",
            solid("Box", w * 0.62, up, d * 0.62, 0, b.height + up / 2, 0, mix(b.color, {1, 1, 1}, 0.18)));
      Json upper = role_shape("Windows", rgb_of(bl::palette::kWindowLit), w * 0.62, up, d * 0.62);
      upper["center"] = vec3(0, b.height + up / 2, 0);
      n.add("Shape", std::move(upper));
      break;
    }
    case 1:  // a plant room
      n.add("Shape", solid("Box", std::min(6.0, w * 0.4), 2.4, std::min(5.0, d * 0.4), w * 0.15,
                           b.height + 1.2, -d * 0.1, roof));
      break;
    case 2:  // a parapet
      n.add("Shape", solid("Box", w + 0.3, 0.6, d + 0.3, 0, b.height + 0.3, 0, mix(b.color, roof, 0.5)));
      break;
    default:  // a plain flat roof
      break;
  }
}

// Where the levels' stop zones lie, each with the way a bus drives in: a shelter stands by each, and the
// lamps and arrows keep clear of them.
struct StopPlace {
  Vec2d centre;
  Heading heading;
};

std::vector<StopPlace> stop_places(const City& city) {
  std::vector<StopPlace> out;
  for (const LevelPlan& plan : level_plans())
    for (const StopPlan& s : plan.stops) {
      const Vec2d c = city.lane_point(s.lane, s.d);
      bool known = false;
      for (const StopPlace& o : out)
        known = known || (o.heading == s.lane.heading && distance(o.centre, c) < 8);
      if (!known) out.push_back({c, s.lane.heading});
    }
  return out;
}

bool near_a_stop(const std::vector<StopPlace>& stops, Vec2d p, double clear) {
  for (const StopPlace& s : stops)
    if (distance(s.centre, p) < clear) return true;
  return false;
}

// A shelter on the pavement behind the waiting passengers: roof, back pane, posts, a bench and
// the stop's sign. Its +x points away from the road.
Node shelter(int k, const StopPlace& stop) {
  const Vec2d f = unit(stop.heading), right = right_of(f);
  Node n("Shelter" + std::to_string(k));
  n.at(stop.centre + right * 6.5).turned(yaw_of(stop.heading));
  n.add("Shape", role_shape("Shelter", rgb_of(bl::palette::kPickZone)));
  return n;
}

}  // namespace

std::string city_json(const City& city, const JsonOptions& options) {
  const double J = City::kJunctionHalf, R = City::kRoadHalf;
  Node roads("Roads"), kerbs("Kerbs"), markings("Markings"), crossings("Crossings"), pavements("Pavements"),
      lots("Lots"), buildings("Buildings"), parks("Parks"), water("Water"), furniture("Furniture");
  const std::vector<StopPlace> stops = options.shapes ? stop_places(city) : std::vector<StopPlace>{};
  int lamp_rows = 0, arrows = 0;

  Box2 land = city.ground();
  Node ground("Ground");
  ground.at(land.centre);
  if (options.shapes)
    ground.add("Shape", shape_fields(ShapeKind::Plane, 2 * land.half_x, 0, 2 * land.half_z, 0, kLand));

  for (int i = 0; i < city.avenues(); ++i)
    for (int j = 0; j < city.streets(); ++j) {
      JunctionId id{i, j};
      Vec2d c = city.centre(id);
      auto reach = [&](Heading h) { return city.has_arm(id, h) ? J : R; };
      roads.add(slab("Junction" + junction_name(id),
                     span(c.x - reach(Heading::West), c.x + reach(Heading::East), c.z - reach(Heading::South),
                          c.z + reach(Heading::North)),
                     kRoadTop, 0.04, kAsphalt, options));
      // Rounded pavement corners between two arms, concentric with the inner lane's turn.
      const Heading around[] = {Heading::North, Heading::East, Heading::South, Heading::West};
      bool signed_here = false;
      for (int q = 0; q < 4; ++q) {
        Heading a = around[q], b = around[(q + 1) % 4];
        if (!city.has_arm(id, a) || !city.has_arm(id, b)) continue;
        Node kerb(std::string("Kerb") + junction_name(id) + name_of(a) + name_of(b));
        kerb.at(c + (unit(a) + unit(b)) * J);
        if (options.shapes)
          kerb.add("Shape", shape_fields(ShapeKind::Cylinder, 2 * City::kKerbRadius, kPavementTop,
                                         2 * City::kKerbRadius, kPavementTop / 2, kPaving));
        kerbs.add(std::move(kerb));
        if (options.shapes && !signed_here) {
          // The streets' name plates on a post at the corner of the first rounded pavement, where the
          // pavement meets the lots, behind the walkers' way round.
          signed_here = true;
          Node sign("Sign" + junction_name(id));
          sign.at(c + (unit(a) + unit(b)) * 9.2);
          sign.add("Shape", role_shape("Sign", rgb_of(bl::palette::kSignPlate)));
          furniture.add(std::move(sign));
        }
      }
      for (Heading h : {Heading::North, Heading::East}) {
        auto next = city.neighbour(id, h);
        if (!next) continue;
        Vec2d f = unit(h), a = c + f * J, b = city.centre(*next) - f * J;
        double len = distance(a, b);
        Box2 arm{(a + b) * 0.5, R, len / 2, yaw_of(h)};
        std::string name = std::string(h == Heading::North ? "Avenue" : "Street") + junction_name(id);
        roads.add(slab(name, arm, kRoadTop, 0.04, kAsphalt, options));
        Node centre = slab(name + "Centre", {arm.centre, 0.075, len / 2, yaw_of(h)}, kPaintTop, 0.01,
                           kCentreLine, options);
        if (options.shapes) {
          // Edge lines along both kerbs, and a lamp every 30 m on either pavement, staggered, clear of the
          // crossings and of the stops.
          for (double side : {-1.0, 1.0})
            centre.add("Shape",
                       solid("Box", 0.12, 0.01, len, side * (R - 0.3), kPaintTop - 0.005, 0, kPaint, false));
          Node lamps("Lamps" + std::to_string(++lamp_rows));
          lamps.at(arm.centre).turned(yaw_of(h));
          const double keep = City::kCrossingFromCentre + City::kCrossingWidth / 2 + 3 - J;
          for (double side : {-1.0, 1.0})
            for (double z = -len / 2 + keep + (side > 0 ? 0 : 15); z <= len / 2 - keep; z += 30) {
              const Vec2d at = arm.centre + f * z + right_of(f) * (side * (R + 0.5));
              if (near_a_stop(stops, at, 14)) continue;
              const double x = side * (R + 0.5);
              Json lamp = role_shape("Lamp", rgb_of(bl::palette::kLampLit), -side * 1.1, 6, 0);
              lamp["center"] = vec3(x, 0, z);
              lamps.add("Shape", std::move(lamp));
            }
          furniture.add(std::move(lamps));
        }
        markings.add(std::move(centre));
      }
      // Stop lines on the lanes coming in, and the crossings in front of them.
      for (Heading arm : {Heading::North, Heading::East, Heading::South, Heading::West}) {
        if (!city.has_arm(id, arm)) continue;
        Vec2d f = unit(arm), side = right_of(f * -1.0);
        bool crossing = city.has_crossing(id, arm);
        double at = crossing ? City::kCrossingFromCentre + City::kCrossingWidth / 2 + 0.5 : J + 0.5;
        markings.add(
            slab(std::string("Stop") + junction_name(id) + name_of(arm),
                 {c + f * at + side * (City::kLaneWidth / 2), City::kLaneWidth / 2 - 0.2, 0.2, yaw_of(arm)},
                 kPaintTop, 0.01, kPaint, options));
        // An arrow on the lane coming in, pointing at the junction, unless a stop zone lies there.
        if (const Vec2d p = c + f * (at + 8) + side * (City::kLaneWidth / 2);
            options.shapes && !near_a_stop(stops, p, 10.5)) {
          Node arrow("Arrow" + std::to_string(++arrows));
          arrow.at(p).turned(yaw_of(reverse(arm)));
          arrow.add("Shape", solid("Arrow", 1.3, 1, 4.5, 0, kPaintTop + 0.002, 0, kPaint, false));
          markings.add(std::move(arrow));
        }
        if (!crossing) continue;
        Node zebra(std::string("Crossing") + junction_name(id) + name_of(arm));
        zebra.at(c + f * City::kCrossingFromCentre).turned(yaw_of(arm));
        for (int s = -2; s <= 2; ++s)
          zebra.add(slab("Stripe" + std::to_string(s + 3), {{1.2 * s, 0}, 0.3, City::kCrossingWidth / 2, 0},
                         kPaintTop, 0.01, kPaint, options));
        crossings.add(std::move(zebra));
      }
    }

  // Pavements: each block's as a cross whose arms meet the corner kerbs, the outer edges, the quay. A
  // pavement is kerb drag for a bus that mounts it (counted only while the world's kerb drag is on).
  auto pave = [&](const std::string& name, const Box2& box) {
    Node n = slab(name, box, kPavementTop, kPavementTop, kPaving, options);
    Json drag = Json::object();
    drag["size"] = vec3(2 * box.half_x, 0, 2 * box.half_z);
    drag["kerb"] = true;
    n.add("DragSurface", drag);
    pavements.add(std::move(n));
  };
  for (int c = 0; c < city.block_columns(); ++c)
    for (int r = 0; r < city.block_rows(); ++r) {
      double x0 = city.avenue_x(c), x1 = city.avenue_x(c + 1), z0 = city.street_z(r),
             z1 = city.street_z(r + 1);
      std::string b = std::to_string(c) + "_" + std::to_string(r);
      pave("Pavement" + b + "A", span(x0 + R, x1 - R, z0 + J, z1 - J));
      pave("Pavement" + b + "B", span(x0 + J, x1 - J, z0 + R, z1 - R));
      if (!city.is_park(c, r))
        lots.add(slab("Lot" + b, city.block_lot(c, r), kLotTop, kLotTop, kLot, options));
    }
  {
    double west = city.avenue_x(0), east = city.avenue_x(city.avenues() - 1);
    double south = city.street_z(0), north = city.street_z(city.streets() - 1);
    double pw = City::kBuildingLine;
    pave("PavementWest", span(west - pw, west - R, south - pw, north + R));
    pave("PavementEast", span(east + R, east + pw, south - pw, north + R));
    pave("PavementSouth", span(west - R, east + R, south - pw, south - R));
    pave("Quay", span(land.centre.x - land.half_x, land.centre.x + land.half_x, north + R, City::kQuayEdge));
  }

  for (const Building& b : city.buildings()) {
    Node n(b.name);
    n.at(b.box.centre).turned(b.box.yaw);
    Json box = Json::object();
    box["size"] = vec3(2 * b.box.half_x, b.height, 2 * b.box.half_z);
    n.add("BoxCollider", box);
    if (options.shapes) {
      n.add("Shape", shape_fields(ShapeKind::Box, 2 * b.box.half_x, b.height, 2 * b.box.half_z, b.height / 2,
                                  b.color));
      dress_building(n, b);
    }
    buildings.add(std::move(n));
  }

  for (const Park& p : city.parks()) {
    // The lawn is drivable, but the level that sends off-road cars onto it lays the area out itself: a
    // level's navigation mesh is built from what lies under the level, and only the park it uses.
    Node n(p.name);
    n.at(p.area.centre);
    if (options.shapes) {
      n.add("Shape",
            shape_fields(ShapeKind::Box, 2 * p.area.half_x, kLotTop, 2 * p.area.half_z, kLotTop / 2, kGrass));
      // Trees stand clear of the middle of the lawn, where off-road cars drive their rounds.
      int t = 0;
      for (double side : {-1.0, 1.0})
        for (double z = -60; z <= 60; z += 20) {
          Node tree("Tree" + std::to_string(++t));
          tree.at({side * (p.area.half_x - 4.5), z});
          tree.add("Shape", shape_fields(ShapeKind::Cylinder, 0.5, 3, 0.5, 1.5, kTrunk));
          Node crown("Crown");
          crown.add("Shape", shape_fields(ShapeKind::Sphere, 4.5, 4, 4.5, 4.5, kLeaves));
          tree.add(std::move(crown));
          n.add(std::move(tree));
        }
    }
    parks.add(std::move(n));
  }

  int w = 0;
  for (const Box2& box : city.water()) {
    Node n("Water" + std::to_string(++w));
    n.tag = "water";
    n.at(box.centre);
    Json trigger = Json::object();
    trigger["isTrigger"] = true;
    trigger["size"] = vec3(2 * box.half_x, 2, 2 * box.half_z);
    n.add("BoxCollider", trigger);
    if (options.shapes)
      n.add("Shape", shape_fields(ShapeKind::Box, 2 * box.half_x, 0.2, 2 * box.half_z, -0.4, kWater));
    water.add(std::move(n));
  }

  Json file = Json::object();
  Json objects = Json::array();
  int k = 0;
  for (const StopPlace& stop : stops) furniture.add(shelter(++k, stop));
  for (Node* n : {&ground, &roads, &kerbs, &markings, &crossings, &pavements, &lots, &buildings, &parks,
                  &water, &furniture})
    objects.push_back(n->to_json());
  file["objects"] = std::move(objects);
  return dump(file);
}

}  // namespace content
