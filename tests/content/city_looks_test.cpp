// The city's decoration (lamps, shelters, signs, windows, roofs, markings) and the looks the generator gives
// the levels are only seen: they add no collider, move nothing that behaves, and stand where no bus, rider
// or walker goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/register_types.h"
#include "content/city.h"
#include "content/levels.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/collider.h"
#include "platform/visual/shape.h"
#include "render/scene_visuals.h"

namespace {

using nlohmann::ordered_json;

// The file without its Shapes, and without the objects that then hold nothing: what behaves.
ordered_json without_looks(ordered_json node) {
  if (node.contains("components")) {
    ordered_json kept = ordered_json::array();
    for (const auto& c : node["components"])
      if (c["type"] != "Shape") kept.push_back(c);
    if (kept.empty())
      node.erase("components");
    else
      node["components"] = kept;
  }
  const char* list = node.contains("objects") ? "objects" : "children";
  if (node.contains(list)) {
    ordered_json kept = ordered_json::array();
    for (const auto& ch : node[list]) {
      ordered_json bare = without_looks(ch);
      if (bare.contains("components") || bare.contains("children") || bare.contains("tag"))
        kept.push_back(bare);
    }
    if (kept.empty() && std::string(list) == "children")
      node.erase(list);
    else
      node[list] = kept;
  }
  return node;
}

TEST(CityLooks, TheLooksChangeNothingThatBehaves) {
  const content::City city;
  content::JsonOptions shaped, bare;
  bare.shapes = false;
  EXPECT_EQ(without_looks(ordered_json::parse(content::city_json(city, shaped))),
            without_looks(ordered_json::parse(content::city_json(city, bare))));
  for (const content::LevelPlan& plan : content::level_plans()) {
    SCOPED_TRACE("level " + std::to_string(plan.number));
    EXPECT_EQ(without_looks(ordered_json::parse(content::generate_level(city, plan, shaped).json)),
              without_looks(ordered_json::parse(content::generate_level(city, plan, bare).json)));
  }
}

// A drawn solid's footprint on the ground and how high it starts.
struct Footprint {
  content::Box2 box;
  double bottom = 0;
};

content::Vec2d ground(bl::Vec3 v) {
  return {v.x, v.z};
}

// What the window draws of the city's objects named `group`: the city file holding only them, loaded as
// the menus' backdrop is.
std::vector<Footprint> drawn(const content::City& city, const char* group) {
  ordered_json file = ordered_json::parse(content::city_json(city, {}));
  ordered_json only = ordered_json::array();
  for (const auto& o : file["objects"])
    if (o["name"] == group) only.push_back(o);
  file["objects"] = only;
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "busline-city-looks.json";
  std::ofstream(path) << file.dump();
  bl::render::SceneBackdrop scene;
  bl::Result<void> loaded = scene.load(path, {});
  EXPECT_TRUE(loaded.ok()) << loaded.error().message();
  std::filesystem::remove(path);
  std::vector<Footprint> out;
  for (const bl::render::VisualItem& i : scene.items()) {
    const bl::Mat4& m = i.model;
    const bl::Vec3 c = m.transform_point({0, 0, 0});
    const bl::Vec3 x{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, y{m.at(0, 1), m.at(1, 1), m.at(2, 1)},
        z{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
    out.push_back({{ground(c), x.length() / 2, z.length() / 2, content::yaw_of(content::Vec2d{z.x, z.z})},
                   c.y - y.length() / 2});
  }
  return out;
}

class CityLooksScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    busline::register_all_types();
    bl::log::set_echo(false);
  }
  static bl::Result<bl::SceneRoots> load(const std::string& text) {
    bl::Result<bl::SceneRoots> b = bl::load_scene_text(text, "city.json");
    EXPECT_TRUE(b.ok()) << b.error().message();
    return b;
  }
  static const bl::Object* group(const bl::Result<bl::SceneRoots>& b, const char* name) {
    for (const auto& r : b.value())
      if (r->name() == name) return r.get();
    return nullptr;
  }
};

// Whatever of the furniture a bus could touch (below 4.5 m: a lamp's arm and head hang higher) stands off
// the road and out of every stop's boarding strip between the zone and its waiting passengers, and what a
// walker could (below 2.1 m) is clear of every walker's round.
TEST_F(CityLooksScene, TheFurnitureStandsWhereNoBusRiderOrWalkerGoes) {
  const content::City city;
  const bl::Result<bl::SceneRoots> built = load(content::city_json(city, {}));
  const bl::Object* furniture = group(built, "Furniture");
  const bl::Object* kerbs = group(built, "Kerbs");
  ASSERT_TRUE(furniture && kerbs);
  std::vector<Footprint> low;
  for (const Footprint& f : drawn(city, "Furniture"))
    if (f.bottom < 4.5) low.push_back(f);
  ASSERT_GT(low.size(), 100u);
  const std::vector<Footprint> roads = drawn(city, "Roads");

  auto on_road = [&](content::Vec2d p) {
    for (const auto& k : kerbs->children())
      if (const bl::Shape* s = k->get_component<bl::Shape>();
          s && content::distance(ground(k->transform().position()), p) < s->size.x / 2)
        return false;
    for (const Footprint& r : roads)
      if (r.box.contains(p)) return true;
    return false;
  };
  for (const Footprint& f : low)
    for (content::Vec2d corner : f.box.corners())
      EXPECT_FALSE(on_road(corner)) << "a solid on the road at " << corner.x << ", " << corner.z;

  for (const content::LevelPlan& plan : content::level_plans()) {
    SCOPED_TRACE("level " + std::to_string(plan.number));
    const bl::Result<bl::SceneRoots> level = load(content::generate_level(city, plan, {}).json);
    for (const auto& top : level.value()) {
      // Pedestrians' rounds, their walkers' width away.
      if (top->name().rfind("PedestrianPath", 0) == 0) {
        std::vector<content::Vec2d> round;
        for (const auto& p : top->children()) round.push_back(ground(p->transform().position()));
        for (content::Vec2d p : content::sample(round, 0.5, true))
          for (const Footprint& f : low)
            if (f.bottom < 2.1) {  // under a shelter's roof or a sign's plate a walker goes on
              EXPECT_GE(f.box.distance_to(p), 0.4)
                  << top->name() << " at " << p.x << ", " << p.z << " by " << f.box.centre.x << ", "
                  << f.box.centre.z << " size " << f.box.half_x << " x " << f.box.half_z;
            }
      }
      if (top->name() != "Stops") continue;
      for (const auto& zone : top->children()) {
        const auto* box = zone->get_component<bl::BoxCollider>();
        ASSERT_TRUE(box);
        const bl::Vec3 f = zone->transform().forward();
        const double yaw = content::yaw_of(content::Vec2d{f.x, f.z});
        const content::Vec2d c = ground(zone->transform().position()), right = content::right_of({f.x, f.z});
        // From the zone's kerb side to a step beyond the waiting passengers, the zone's length.
        const double from = box->size.x / 2, to = 5.3;
        const content::Box2 strip{c + right * ((from + to) / 2), (to - from) / 2, box->size.z / 2, yaw};
        for (const Footprint& s : low)
          EXPECT_FALSE(content::overlap(strip, s.box))
              << zone->name() << " has a solid in its boarding strip";
        // And a shelter stands behind the passengers.
        bool sheltered = false;
        for (const auto& piece : furniture->children())
          sheltered =
              sheltered || (piece->name().rfind("Shelter", 0) == 0 &&
                            content::distance(ground(piece->transform().position()), c + right * 6.5) < 8);
        EXPECT_TRUE(sheltered) << zone->name() << " has no shelter";
      }
    }
  }
}

}  // namespace
