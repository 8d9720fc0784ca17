/*
 * Checks the shipped scenes and the generated city and levels, and tests the level checker itself
 * on a small scene made in code. The first tests load the files under kAssets or run the generator
 * and hold the result to fixed rules. The last two build json with level_scene and menu_scene,
 * which check loads as scenes and hands to the checker. That fixture must pass with no finding;
 * each Broken case then damages a fresh copy and looks for the matching message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/register_types.h"
#include "content/level_check.h"
#include "content/levels.h"
#include "platform/core/log.h"
#include "platform/data/scene_loader.h"
#include "progress/progress.h"
#include "support/shipped_game.h"

namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

const std::string kAssets = BUSLINE_ASSETS_DIR;

std::vector<std::string> texts(const std::vector<content::Finding>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.text());
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "  " + l + "\n";
  return s;
}

class Content : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    busline::register_all_types();
    bl::log::set_echo(false);
  }
};

// The shipped scenes, built as the game builds them, break none of the rules.
TEST_F(Content, TheShippedLevelsAndShowroomPassTheCheck) {
  bl::Result<bl::SceneRoots> level = bl::load_scene_file(kAssets + "/scenes/GamePlay.json");
  ASSERT_TRUE(level.ok()) << level.error().message();
  bl::Result<bl::SceneRoots> menu = bl::load_scene_file(kAssets + "/scenes/MainMenu.json");
  ASSERT_TRUE(menu.ok()) << menu.error().message();
  std::vector<std::string> found = texts(content::check_level_scene(level.value()));
  for (const auto& t : texts(content::check_showroom(menu.value()))) found.push_back(t);
  EXPECT_TRUE(found.empty()) << joined(found);
}

// Each level, with each bus, loads and starts as the game does with nothing to warn about.
TEST_F(Content, EveryLevelLoadsWithoutAWarning) {
  ShippedGame game("content");
  ASSERT_EQ(game.build_error, "");
  bl::World& world = game.world();
  for (int bus = 1; bus <= 6; ++bus)
    for (int level = 1; level <= 10; ++level) {
      SCOPED_TRACE("level " + std::to_string(level) + ", bus " + std::to_string(bus));
      progress::choose_level(level);
      progress::choose_bus(bus);
      // Taken before the load, so the entries read back below are those of this level and bus, not
      // of an earlier pair.
      const std::size_t cursor = bl::log::end_index();
      const int loads = world.scenes_loaded();
      ASSERT_TRUE(world.load_scene("GamePlay"));
      // The load may take effect in a later step, so frames are stepped until the count changes.
      // The cap of 600 turns a load that never finishes into a failure.
      for (int frame = 0; frame < 600 && world.scenes_loaded() == loads; ++frame) world.step();
      ASSERT_NE(world.scenes_loaded(), loads);
      world.step_frames(3);
      for (const bl::LogEntry& e : bl::log::entries_since(cursor))
        EXPECT_EQ(e.level, bl::LogLevel::Info) << e.message;
    }
}

// The committed city and levels are what the generator makes, so they can always be made again.
TEST_F(Content, TheShippedFilesAreWhatTheGeneratorMakes) {
  content::Content made = content::generate_content({});
  ASSERT_EQ(made.files.size(), 11u);
  for (const auto& f : made.files) {
    // Binary mode keeps the platform from translating line endings, as the comparison is byte for
    // byte. A file that can't be opened leaves disk empty, so it is reported as differing too.
    std::ifstream in(kAssets + "/" + f.path, std::ios::binary);
    std::stringstream disk;
    disk << in.rdbuf();
    EXPECT_TRUE(disk.str() == f.text)
        << f.path << " differs from the generator's output: run busline-citygen";
  }
  // A second run in the same process must give the same last file, which would fail if the
  // generator carried state, such as a random sequence, from one call to the next.
  EXPECT_EQ(content::generate_content({}).files.back().text, made.files.back().text);
}

// Every pavement of the shipped city (a slab a kerb above the road, under "Pavements") drags a bus that
// mounts it as a kerb, over the whole slab; nothing else in the city does.
TEST_F(Content, EveryPavementIsKerbDragAndNothingElse) {
  std::ifstream in(kAssets + "/city/city.json");
  const json city = json::parse(in);
  int pavements = 0, drags = 0;
  // under_pavements is true just for direct children of an object named Pavements. Something
  // nested deeper is not counted as a pavement, but a DragSurface there still adds to drags and
  // upsets the final equality.
  std::function<void(const json&, bool)> visit = [&](const json& o, bool under_pavements) {
    const std::string name = o.value("name", "");
    const json* shape = nullptr;
    const json* drag = nullptr;
    // A named const value, so the conditional below yields a reference in both branches. A
    // temporary would force a copy of the list, and shape and drag would dangle after the loop.
    const json none = json::array();
    for (const json& c : o.contains("components") ? o["components"] : none) {
      if (c.value("type", "") == "Shape") shape = &c["fields"];
      if (c.value("type", "") == "DragSurface") drag = &c["fields"];
    }
    if (drag) ++drags;
    if (under_pavements) {
      ++pavements;
      // Inside the lambda a failed ASSERT ends this call alone: the walk skips the object's
      // children and goes on with the next object.
      ASSERT_TRUE(drag) << name << " has no DragSurface";
      EXPECT_TRUE(drag->value("kerb", false)) << name;
      ASSERT_TRUE(shape) << name;
      EXPECT_EQ((*drag)["size"][0], (*shape)["size"][0]) << name;
      EXPECT_EQ((*drag)["size"][2], (*shape)["size"][2]) << name;
    }
    if (o.contains("children"))
      for (const json& ch : o["children"]) visit(ch, name == "Pavements");
  };
  for (const json& o : city["objects"]) visit(o, false);
  // Without a lower bound, a city with neither pavements nor drag surfaces would pass with 0 equal
  // to 0.
  EXPECT_GT(pavements, 20);
  EXPECT_EQ(drags, pavements);
}

// The levels get harder: more stops, tighter zones, busier streets, a longer way round, and each still
// playable at a careful pace within its clock.
TEST_F(Content, DifficultyRisesFromLevelOneToTen) {
  const std::vector<content::LevelFigures> levels = content::generate_content({}).levels;
  ASSERT_EQ(levels.size(), 10u);
  EXPECT_EQ(levels[9].stops, 8);
  EXPECT_NEAR(levels[9].end_slack, 0.75, 1e-9);
  EXPECT_NEAR(levels[9].side_slack, 0.75, 1e-9);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const auto& l = levels[k];
    SCOPED_TRACE("level " + std::to_string(l.number));
    EXPECT_LE(l.careful_time, l.clock);
    EXPECT_GE(l.waiting, l.picks);
    if (l.number >= 3) {
      EXPECT_GE(l.fewest_turns, 2);
    }
    EXPECT_EQ(l.off_road_cars > 0, l.number >= 4);
    if (k == 0) continue;
    const auto& p = levels[k - 1];
    EXPECT_GE(l.stops, p.stops);
    EXPECT_LE(l.end_slack, p.end_slack);
    EXPECT_LE(l.side_slack, p.side_slack);
    EXPECT_GE(l.city_cars, p.city_cars);
    EXPECT_GE(l.pedestrians, p.pedestrians);
    EXPECT_GE(l.off_road_cars, p.off_road_cars);
    // The route must grow with every level; the figures above may stay the same from one level to
    // the next.
    EXPECT_GT(l.route_length, p.route_length);
  }
}

// --- a small level scene that passes, and one rule broken at a time ---

// A list, not a json: `{component(...)}` of one element would be that element itself, or a list of it,
// depending on the compiler. For the same reason, one-element lists below are spelled json::array({x}).
json object(const std::string& name, std::vector<double> at = {}, std::vector<json> components = {}) {
  json o = {{"name", name}};
  if (!at.empty()) o["position"] = at;
  if (!components.empty()) o["components"] = components;
  return o;
}

json component(const std::string& type, json fields = json::object()) {
  json c = {{"type", type}};
  if (!fields.empty()) c["fields"] = fields;
  return c;
}

// The children are named P1, P2 and so on in the order given, so a broken case can reach a single
// point by name, as in Seat1/P1.
json points(const std::vector<std::vector<double>>& at) {
  json list = json::array();
  for (std::size_t k = 0; k < at.size(); ++k) list.push_back(object("P" + std::to_string(k + 1), at[k]));
  return list;
}

// A bus 2.6 m wide and 12 m long. Its wheel boxes reach from x -1.15 to 1.15 and from z -2.8 to
// 3.0, so they take up 5.8 m of a zone's length; the broken cases rely on these figures.
json bus(int n) {
  json b = object("Bus" + std::to_string(n), {},
                  {component("RigidBody"), component("BoxCollider", {{"size", {2.6, 3, 12}}}),
                   component("BusFunction"), component("BusProperties")});
  json seat = object("Seat1", {}, {component("PathContainer")});
  seat["children"] = points({{2.0, 0, 3.3}, {0, 0, 2}});
  json seats = object("Seats");
  seats["children"] = json::array({seat});
  b["children"] = {seats, object("door", {1.2, 1.2, 3.3})};
  for (auto [tag, x, z] : {std::tuple{"FrontLeftWheel", -1.0, 2.5},
                           {"FrontRightWheel", 1.0, 2.5},
                           {"BackLeftWheel", -1.0, -2.3},
                           {"BackRightWheel", 1.0, -2.3}}) {
    json w = object(tag, {x, 0.5, z}, {component("BoxCollider", {{"size", {0.3, 1, 1}}})});
    w["tag"] = tag;
    b["children"].push_back(w);
  }
  return b;
}

// A stop zone 4.2 m wide and 14 m long, centred on x 0 like the route. It starts inactive because
// an active one is itself a finding. A pick-up also gets two passengers, 4.5 m to the side.
json zone(const std::string& name, double z, bool pick) {
  json o = object(name, {0, 0, z},
                  {component("BoxCollider", {{"isTrigger", true}, {"size", {4.2, 2, 14}}}),
                   component(pick ? "PickParking" : "DropParking")});
  o["active"] = false;
  if (pick) {
    o["tag"] = "PickParkingPoints";
    json waiting = object("Passengers");
    for (double dz : {-1.0, 1.0}) {
      json p = object("Passenger", {4.5, 0, dz}, {component("splineMove", {{"speed", 2.5}})});
      p["tag"] = "Passangers";
      waiting["children"].push_back(p);
    }
    o["children"] = json::array({waiting});
  }
  return o;
}

// A level along a straight road up the z axis: start at 0, pick-up at 40, drop-off at 80. Walker,
// cars, building and water stand clear of it, so a broken case need only move one.
json level_scene() {
  json level = object("Level1");
  level["active"] = false;
  json stops = object("Stops", {}, {component("ParkingController")});
  stops["children"] = {zone("Pick1", 40, true), zone("Drop", 80, false)};
  json route = object("Route", {}, {component("PathContainer")});
  std::vector<std::vector<double>> along;
  // Twelve points from z 0 to 88. The drop-off zone covers z 73 to 87, so the route runs on just
  // past its far end.
  for (double z = 0; z <= 88; z += 8) along.push_back({0, 0, z});
  route["children"] = points(along);
  json walk = object("PedestrianPath", {-20, 0, 20}, {component("PathContainer")});
  walk["children"] = points({{0, 0, 0}, {0, 0, 10}, {-4, 0, 10}, {-4, 0, 0}});
  // pathContainer holds the full path of names from the scene's root, so renaming LevelManager,
  // Level1 or a path object means changing these strings as well.
  json walker = object("Pedestrian", {-20, 0, 20},
                       {component("splineMove", {{"pathContainer", "LevelManager/Level1/PedestrianPath"},
                                                 {"loopType", "loop"}})});
  walker["tag"] = "Civilian";
  json drive = object("CityCarPath", {20, 0, 20}, {component("PathContainer")});
  drive["children"] = points({{0, 0, 0}, {0, 0, 100}, {8, 0, 100}, {8, 0, 0}});
  json car = object(
      "CityCar", {20, 0, 20},
      {component("splineMove", {{"pathContainer", "LevelManager/Level1/CityCarPath"}, {"loopType", "loop"}}),
       component("CityTrafficController")});
  level["children"] = {object("StartMarker", {0, 0, 0}), stops, route, walk, walker, drive, car};
  for (int k = 0; k < 4; ++k) {
    // The corners of a rectangle in turn, as x and z: (50, 10), (60, 10), (60, 30) and (50, 30).
    // All lie inside Field below, which covers x 40 to 70 and z 0 to 40.
    json m = object("OffRoadPos" + std::to_string(k + 1),
                    {50.0 + 10 * (k == 1 || k == 2), 0, 10.0 + 20 * (k >= 2)});
    m["tag"] = "OffRoadPos";
    level["children"].push_back(m);
  }
  level["children"].push_back(
      object("OffRoadCar", {50, 0, 10}, {component("OffRoadTrafficController", {{"targetNo", 1}})}));
  level["children"].push_back(object(
      "Field", {55, 0, 20}, {component("NavigationArea", {{"size", {30, 0, 40}}, {"area", "Drivable"}})}));
  level["components"] = json::array({component("NavigationMesh")});

  json manager = object("LevelManager", {}, {component("LevelManager")});
  manager["children"] = json::array({level});
  json vehicles = object("vehicles");
  // The check wants six buses here and in the showroom; the broken cases erase index 5, which is
  // Bus6.
  for (int n = 1; n <= 6; ++n) vehicles["children"].push_back(bus(n));

  json roads = object("Roads");
  roads["children"] = json::array(
      {object("Avenue", {0, 0, 50}, {component("Shape", {{"kind", "Box"}, {"size", {10, 0.04, 200}}})})});
  json buildings = object("Buildings");
  buildings["children"] =
      json::array({object("Block", {-40, 0, 60}, {component("BoxCollider", {{"size", {10, 10, 10}}})})});
  json water = object("Harbour", {0, 0, 150},
                      {component("BoxCollider", {{"isTrigger", true}, {"size", {100, 2, 20}}})});
  water["tag"] = "water";
  json city = object("City");
  city["children"] = {roads, buildings, water};

  json game = object("GameManager", {}, {component("GamePlayController", {{"vehicles", "vehicles"}})});
  return {{"objects", {game, vehicles, manager, city}}};
}

json menu_scene() {
  json vehicles = object("vehicles");
  for (int n = 1; n <= 6; ++n)
    vehicles["children"].push_back(object("Bus" + std::to_string(n), {}, {component("BusProperties")}));
  return {{"objects",
           {object("Canvas", {}, {component("VehicleManager", {{"vehicles", "vehicles"}})}), vehicles}}};
}

// The object at a path of names through "objects" and "children".
json& at_path(json& scene, const std::string& path) {
  // Null means the search is still at the root, where the list is called objects and not children.
  // The returned reference points into the scene, so it can go stale once an array holding the
  // object changes size.
  json* found = nullptr;
  std::stringstream names(path);
  for (std::string name; std::getline(names, name, '/');) {
    json& list = found ? (*found)["children"] : scene["objects"];
    found = nullptr;
    // The loop doesn't stop at a match, so among siblings of one name the last is taken. A missing
    // name throws, so a case can't silently break nothing.
    for (json& o : list)
      if (o["name"] == name) found = &o;
    if (!found) throw std::runtime_error("no " + path);
  }
  return *found;
}

json& fields_of(json& o, const std::string& type) {
  for (json& c : o["components"])
    if (c["type"] == type) return c["fields"];
  throw std::runtime_error("no " + type);
}

void erase_component(json& o, const std::string& type) {
  json& list = o["components"];
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k]["type"] == type) return list.erase(k);
}

std::vector<std::string> check(const json& level, const json& menu) {
  bl::Result<bl::SceneRoots> l = bl::load_scene_text(level.dump(), "fixture.json");
  bl::Result<bl::SceneRoots> m = bl::load_scene_text(menu.dump(), "menu.json");
  // A load failure comes back as a finding too, so the passing test fails with the loader's
  // message and a broken case fails for want of its refusal.
  if (!l.ok() || !m.ok())
    return {"the fixture does not load: " + (l.ok() ? "" : l.error().message()) +
            (m.ok() ? "" : m.error().message())};
  content::CheckLimits limits;
  limits.levels = 1;
  std::vector<std::string> out = texts(content::check_level_scene(l.value(), limits));
  for (const auto& t : texts(content::check_showroom(m.value()))) out.push_back(t);
  return out;
}

TEST_F(Content, TheSmallLevelPassesTheCheck) {
  std::vector<std::string> found = check(level_scene(), menu_scene());
  EXPECT_TRUE(found.empty()) << joined(found);
}

struct Broken {
  const char* rule;
  std::function<void(json& level, json& menu)> breaks;
  const char* refusal;  // part of the message that names what is wrong
};

// These are at namespace scope so the lambdas below can use them without capturing. kPick is built
// from kLevel and has to stay after it.
const std::string kLevel = "LevelManager/Level1";
const std::string kPick = kLevel + "/Stops/Pick1";

TEST_F(Content, EachRuleRefusesWhatBreaksIt) {
  const std::vector<Broken> cases = {
      {"a stop without a zone component",
       [](json& s, json&) { erase_component(at_path(s, kPick), "PickParking"); },
       "Level1: LevelManager/Level1/Stops/Pick1: has 0 zone components, not exactly one"},
      {"a stop with two zone components",
       [](json& s, json&) { at_path(s, kPick)["components"].push_back(component("DropParking")); },
       "Pick1: has 2 zone components"},
      {"a last stop that is a pick-up",
       [](json& s, json&) {
         // The drop-off becomes a complete pick-up, with component, tag and passengers, so that
         // its place as the last stop is what the checker has left to refuse.
         json& drop = at_path(s, kLevel + "/Stops/Drop");
         erase_component(drop, "DropParking");
         drop["components"].push_back(component("PickParking"));
         drop["tag"] = "PickParkingPoints";
         drop["children"] = at_path(s, kPick)["children"];
       },
       "Stops/Drop: is the last stop but not a drop-off"},
      {"an untagged pick-up zone", [](json& s, json&) { at_path(s, kPick).erase("tag"); },
       "Pick1: is a pick-up zone not tagged \"PickParkingPoints\""},
      {"a zone switched on from the start", [](json& s, json&) { at_path(s, kPick)["active"] = true; },
       "Pick1: starts active"},
      {"too few waiting passengers",
       [](json& s, json&) { at_path(s, kPick + "/Passengers")["children"] = json::array(); },
       "Pick1: 0 passengers wait, fewer than the level's 1 pick-up zones"},
      {"a passenger whose walker loops",
       [](json& s, json&) {
         at_path(s, kPick + "/Passengers")["children"][0]["components"][0]["fields"]["loopType"] = "loop";
       },
       "Passengers/Passenger: is a passenger whose walker loops"},
      {"a pedestrian whose walker stops",
       [](json& s, json&) {
         fields_of(at_path(s, kLevel + "/Pedestrian"), "splineMove")["loopType"] = "none";
       },
       "Pedestrian: is a pedestrian whose walker does not loop"},
      {"off-road cars with three markers",
       [](json& s, json&) {
         json& list = at_path(s, kLevel)["children"];
         for (std::size_t k = 0; k < list.size(); ++k)
           if (list[k]["name"] == "OffRoadPos4") list.erase(k);
       },
       "Level1: LevelManager/Level1: has off-road cars but 3 top-level \"OffRoadPos\" markers"},
      {"off-road cars with no navigation mesh",
       [](json& s, json&) { at_path(s, kLevel).erase("components"); },
       "Level1: LevelManager/Level1: has off-road cars but no navigation mesh"},
      {"an off-road marker off the drivable ground",
       [](json& s, json&) {
         at_path(s, kLevel + "/OffRoadPos3")["position"] = {90, 0, 30};
       },
       "OffRoadPos3: stands off the level's drivable ground"},
      {"an off-road car heading for a fifth marker",
       [](json& s, json&) {
         // targetNo counts from 0, so with four markers 3 is the highest and 4 asks for a fifth.
         fields_of(at_path(s, kLevel + "/OffRoadCar"), "OffRoadTrafficController")["targetNo"] = 4;
       },
       "OffRoadCar: starts with targetNo 4"},
      {"five buses in the level scene", [](json& s, json&) { at_path(s, "vehicles")["children"].erase(5); },
       "vehicles: holds 5 buses, not six"},
      {"five buses in the showroom", [](json&, json& m) { at_path(m, "vehicles")["children"].erase(5); },
       "vehicles: holds 5 buses, not six"},
      {"a seat path that starts away from the door",
       [](json& s, json&) {
         // The door is at x 1.2, so the first point is now 2.7 - 1.2 = 1.50 m away; the 1.2 m
         // difference in height isn't counted.
         at_path(s, "vehicles/Bus3/Seats/Seat1/P1")["position"] = {2.7, 0, 3.3};
       },
       "vehicles/Bus3/Seats/Seat1: starts 1.50 m from the bus's door"},
      {"a zone too small for the wheels",
       [](json& s, json&) {
         // 5 m is shorter than the 5.8 m that the wheels take up from end to end.
         fields_of(at_path(s, kPick), "BoxCollider")["size"] = {4.2, 2, 5};
       },
       "Pick1: is too small for the wheels of Bus1"},
      {"a route that misses a zone",
       [](json& s, json&) {
         // The points from z 56 on move 1 m sideways. The outer wheel edge goes from 1.15 to 2.15,
         // past the zone's half width of 2.1, while the route through the pick-up stays as it was.
         for (json& p : at_path(s, kLevel + "/Route")["children"])
           if (p["position"][2].get<double>() > 50) p["position"][0] = 1.0;
       },
       "Stops/Drop: is not reached"},
      {"a route that turns in just before a zone",
       [](json& s, json&) { at_path(s, kLevel + "/Route")["children"][3]["position"][0] = 2.0; },
       "Pick1: has no straight approach of 25.00 m along the route"},
      {"a route off the road",
       [](json& s, json&) {
         at_path(s, "City/Roads/Avenue")["position"] = {0, 0, 130};
       },
       "LevelManager/Level1/Route: leaves the road at (0.0, 0.0)"},
      {"a route that takes the bus into a building",
       [](json& s, json&) {
         at_path(s, "City/Buildings/Block")["position"] = {6, 0, 60};
       },
       "Route: takes the bus into City/Buildings/Block"},
      {"a passenger inside a building",
       [](json& s, json&) {
         json& block = at_path(s, "City/Buildings/Block");
         // With the size below, the block covers x 3.5 to 5.5 and z 38 to 42, which takes in both
         // passengers at x 4.5 but stays clear of the bus.
         block["position"] = {4.5, 0, 40};
         fields_of(block, "BoxCollider")["size"] = {2, 10, 4};
       },
       "Passengers/Passenger: stands inside City/Buildings/Block"},
      {"a start marker in the water",
       [](json& s, json&) {
         // The water is 20 m long, so it now covers z -5 to 15 and the marker at 0.
         at_path(s, "City/Harbour")["position"] = {0, 0, 5};
       },
       "StartMarker: stands in the water of City/Harbour"},
      {"water within reach of the start",
       [](json& s, json&) {
         // The near edge is at -20 + 10 = -10, which gives the 10.00 m.
         at_path(s, "City/Harbour")["position"] = {0, 0, -20};
       },
       "StartMarker: has the water of City/Harbour 10.00 m away"},
      {"a pedestrian walking by the start",
       [](json& s, json&) {
         // The points are relative to the path, so its first side runs from z -5 to 5 at x -6 and
         // passes the marker at exactly 6 m.
         at_path(s, kLevel + "/PedestrianPath")["position"] = {-6, 0, -5};
       },
       "Pedestrian: walks 6.00 m from the start marker"},
      {"a city car driving by the start",
       [](json& s, json&) {
         at_path(s, kLevel + "/CityCarPath")["position"] = {8, 0, -30};
       },
       "CityCar: drives 8.00 m from the start marker"},
      {"a city car driving through a zone",
       [](json& s, json&) {
         // The first side now runs along x -2 from z 20 to 120, inside the zone's 2.1 m half
         // width.
         at_path(s, kLevel + "/CityCarPath")["position"] = {-2, 0, 20};
       },
       "CityCar: drives through the stop zone LevelManager/Level1/Stops/Pick1"},
  };
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.rule);
    json level = level_scene(), menu = menu_scene();
    b.breaks(level, menu);
    // One matching finding is enough, since a single change can break several rules at once.
    EXPECT_THAT(check(level, menu), Contains(HasSubstr(b.refusal)));
  }
}

}  // namespace
