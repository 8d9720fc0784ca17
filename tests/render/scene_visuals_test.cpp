#include "render/scene_visuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/path_container.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/visual/shape.h"
#include "stops/drop_parking.h"
#include "stops/parking_controller.h"
#include "stops/pick_parking.h"

using namespace busline;

namespace bl::render {
namespace {

std::size_t count(const SceneVisuals& v, VisualRole role, MeshKind mesh) {
  return static_cast<std::size_t>(std::count_if(
      v.items.begin(), v.items.end(), [&](const VisualItem& i) { return i.role == role && i.mesh == mesh; }));
}

Vec3 where(const VisualItem& i) {
  return {i.model.at(0, 3), i.model.at(1, 3), i.model.at(2, 3)};
}

// What an object is to the eye, in the data: a Shape with a role.
Shape& look(Object& o, ShapeRole role, Vec3 size = {1, 1, 1}, Vec3 color = {0.7f, 0.7f, 0.7f}) {
  Shape& s = o.add_component<Shape>();
  s.role = role;
  s.size = size;
  s.color = color;
  return s;
}

Object& bus_with_wheels(World& world, const char* name, Vec3 livery = {0.98f, 0.76f, 0.1f}) {
  Object& bus = world.create_object(name);
  bus.add_component<BoxCollider>().size = {2.4f, 3, 9};
  look(bus, ShapeRole::Bus, {2.4f, 3, 9}, livery);
  struct Wheel {
    const char* tag;
    Vec3 at;
  };
  for (const Wheel& w :
       {Wheel{"FrontLeftWheel", {-1, 0.5f, 2.7f}}, Wheel{"FrontRightWheel", {1, 0.5f, 2.7f}},
        Wheel{"BackLeftWheel", {-1, 0.5f, -2.7f}}, Wheel{"BackRightWheel", {1, 0.5f, -2.7f}}}) {
    Object& o = world.create_object(w.tag, &bus);
    o.set_tag(w.tag);
    o.transform().set_local_position(w.at);
    o.add_component<BoxCollider>().size = {0.3f, 1, 1};
    look(o, ShapeRole::Wheel, {0.3f, 1, 1});
  }
  return bus;
}

TEST(SceneVisuals, EachRoleGivesItsObjectItsLook) {
  busline::register_all_types();
  World world;
  Object& bus = bus_with_wheels(world, "Coach", {0.2f, 0.45f, 0.85f});
  bus.set_tag("Player");
  Object& zone = world.create_object("Stand");
  zone.add_component<BoxCollider>().isTrigger = true;
  zone.add_component<PickParking>();
  look(zone, ShapeRole::Zone, {1, 1, 1}, {0.25f, 0.9f, 0.35f});
  Object& walker = world.create_object("Someone");
  walker.add_component<CircleCollider>();
  look(walker, ShapeRole::Person, {1, 1, 1}, {0.6f, 0.3f, 0.7f});
  Object& hidden = world.create_object("Later");
  hidden.add_component<BoxCollider>().isTrigger = true;
  look(hidden, ShapeRole::Zone);
  hidden.set_active(false);
  Object& invisible = world.create_object("SomeTrigger");
  invisible.add_component<BoxCollider>().isTrigger = true;

  Motions spin;
  SceneVisuals v = collect_scene_visuals(world, spin, 1.0f / 60);
  EXPECT_EQ(count(v, VisualRole::Wheel, MeshKind::Cylinder), 4u);
  ASSERT_GE(count(v, VisualRole::Bus, MeshKind::Box), 1u);
  // The livery is the Shape's colour, whatever the bus is called.
  EXPECT_TRUE(std::any_of(v.items.begin(), v.items.end(), [](const VisualItem& i) {
    return i.role == VisualRole::Bus && i.color == Vec3{0.2f, 0.45f, 0.85f};
  }));
  EXPECT_TRUE(std::all_of(v.items.begin(), v.items.end(), [](const VisualItem& i) {
    return (i.role == VisualRole::Bus || i.role == VisualRole::Wheel) == i.player_body;
  }));
  // One active zone: a see-through floor and its arrow; the inactive one and the plain trigger draw nothing.
  EXPECT_EQ(count(v, VisualRole::Zone, MeshKind::Plane), 1u);
  EXPECT_EQ(count(v, VisualRole::Zone, MeshKind::Arrow), 1u);
  for (const VisualItem& i : v.items) {
    if (i.role == VisualRole::Zone) {
      EXPECT_LT(i.opacity, 1.0f);
    }
  }
  EXPECT_EQ(count(v, VisualRole::Person, MeshKind::Sphere), 1u);
  EXPECT_TRUE(std::any_of(v.items.begin(), v.items.end(), [](const VisualItem& i) {
    return i.role == VisualRole::Person && i.color == Vec3{0.6f, 0.3f, 0.7f};  // the shirt
  }));
  EXPECT_EQ(count(v, VisualRole::Solid, MeshKind::Box), 0u);
  ASSERT_TRUE(v.first_bus);
}

// The look is in the components, not in what things are called: the names and tags the game gives its
// buses, riders, zones, water and route draw nothing of their own, and solid colliders show as blocks.
TEST(SceneVisuals, NamesAndTagsAloneGiveNoLook) {
  World world;
  Object& bus = world.create_object("Bus1");
  bus.set_tag("Player");
  bus.add_component<BoxCollider>().size = {2.4f, 3, 9};
  Object& wheel = world.create_object("FrontLeftWheel", &bus);
  wheel.set_tag("FrontLeftWheel");
  wheel.add_component<BoxCollider>().size = {0.3f, 1, 1};
  Object& water = world.create_object("Water");
  water.set_tag("water");
  water.add_component<BoxCollider>().isTrigger = true;
  world.create_object("Pick1").add_component<BoxCollider>().isTrigger = true;
  Object& walker = world.create_object("Passenger1");
  walker.set_tag("Passangers");
  walker.add_component<CircleCollider>().isTrigger = true;
  Object& route = world.create_object("Route");
  route.add_component<PathContainer>();
  for (float z : {0.0f, 10.0f}) world.create_object("P", &route).transform().set_local_position({0, 0, z});

  Motions spin;
  SceneVisuals v = collect_scene_visuals(world, spin, 0);
  for (const VisualItem& i : v.items) {
    EXPECT_TRUE(i.role == VisualRole::Solid || i.role == VisualRole::Ground) << static_cast<int>(i.role);
  }
  EXPECT_EQ(count(v, VisualRole::Solid, MeshKind::Box), 2u);  // the bus's box and its wheel's
  EXPECT_FALSE(v.first_bus);
}

TEST(SceneVisuals, AShapeSaysHowItsObjectLooks) {
  World world;
  Object& kerb = world.create_object("Kerb");
  kerb.transform().set_local_position({3, 0, 4});
  kerb.add_component<BoxCollider>();
  Shape& shape = kerb.add_component<Shape>();
  shape.kind = ShapeKind::Cylinder;
  shape.size = {2, 1, 2};
  shape.color = {1, 0, 0};
  shape.castsShadow = false;

  Motions spin;
  SceneVisuals v = collect_scene_visuals(world, spin, 0);
  ASSERT_EQ(v.items.size(), 2u);  // the ground and the shape, not the collider's box
  const VisualItem& item = v.items[1];
  EXPECT_EQ(item.mesh, MeshKind::Cylinder);
  EXPECT_EQ(item.color, (Vec3{1, 0, 0}));
  EXPECT_FALSE(item.casts_shadow);
  EXPECT_NEAR(where(item).x, 3, 1e-4);
  EXPECT_NEAR(item.model.at(0, 0), 2, 1e-4);
}

// A ghost bus: a see-through solid that the minimap leaves out, and that is never merged into the still
// city (whose chunks the minimap draws whole).
TEST(SceneVisuals, AShapeOffTheMinimapIsNeitherOnItNorStill) {
  World world;
  Object& ghost = world.create_object("Ghost");
  Shape& shape = ghost.add_component<Shape>();
  shape.opacity = 0.45f;
  shape.onMinimap = false;
  Object& block = world.create_object("Block");
  block.add_component<Shape>();

  Motions spin;
  SceneVisuals v = collect_scene_visuals(world, spin, 0);
  ASSERT_EQ(v.items.size(), 3u);
  EXPECT_FALSE(v.items[1].on_map);
  EXPECT_FALSE(v.items[1].still);
  EXPECT_TRUE(v.items[2].on_map);
  EXPECT_TRUE(v.items[2].still);
}

TEST(SceneVisuals, TheLevelsRouteIsAFaintLineOnTheRoadAndOtherPathsAreNotDrawn) {
  World world;
  auto path = [&](const char* name, std::vector<Vec3> points) -> Object& {
    Object& o = world.create_object(name);
    o.add_component<PathContainer>();
    int i = 0;
    for (Vec3 p : points)
      world.create_object("P" + std::to_string(++i), &o).transform().set_local_position(p);
    return o;
  };
  look(path("Route", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}), ShapeRole::Route);
  path("PedestrianPath", {{5, 0, 0}, {5, 0, 20}});
  Motions spin;
  SceneVisuals v = collect_scene_visuals(world, spin, 0);
  std::vector<const VisualItem*> route;
  for (const VisualItem& i : v.items)
    if (i.role == VisualRole::Route) route.push_back(&i);
  ASSERT_EQ(route.size(), 2u);  // one piece a leg, nothing for the walkers' path
  for (const VisualItem* i : route) {
    EXPECT_LT(i->opacity, 0.5f);
    EXPECT_FALSE(i->casts_shadow);
    EXPECT_GT(where(*i).y, 0);  // just above the road
  }
  // Each piece lies along its leg: the second runs from (0, 10) to (10, 10).
  EXPECT_NEAR(where(*route[1]).x, 5, 1e-3);
  EXPECT_NEAR(where(*route[1]).z, 10, 1e-3);
  const Vec3 end = route[1]->model.transform_point({0, 0, 0.5f});
  EXPECT_GT(end.x, 10);
  EXPECT_NEAR(end.z, 10, 1e-3);
}

TEST(SceneVisuals, WheelsTurnByTheDistanceDriven) {
  World world;
  Object& bus = world.create_object("Bus");
  Motions spin;
  spin.spin(bus, 0, 0, 0.5f);
  // A quarter of a 0.5 m wheel's round is pi/4 m.
  const float quarter = spin.spin(bus, kPi / 4, 1, 0.5f);
  EXPECT_NEAR(quarter, 90, 1e-2);
}

// The door folds open over half a second once its animator says "OpenDoor", and shuts the same way; a
// person the animator puts in the bus sits, lower than one standing.
TEST(SceneVisuals, TheDoorAndThePeopleFollowTheirAnimators) {
  World world;
  Object& bus = world.create_object("Bus1");
  bus.set_tag("Player");
  bus.add_component<BoxCollider>().size = {2.4f, 3, 9};
  look(bus, ShapeRole::Bus, {2.4f, 3, 9});
  Object& door = world.create_object("door", &bus);
  door.transform().set_local_position({1.2f, 1.2f, 3.3f});
  look(door, ShapeRole::Door);
  auto& door_anim = door.add_component<Animator>();
  door_anim.boolParameters = {"OpenDoor"};
  Object& person = world.create_object("Passenger");
  person.set_tag("Passangers");
  person.add_component<CircleCollider>().radius = 0.3f;
  look(person, ShapeRole::Person);
  auto& person_anim = person.add_component<Animator>();
  person_anim.boolParameters = {"PersonInBus"};
  person_anim.floatParameters = {"Speed"};
  world.step();

  auto doorway = [](const SceneVisuals& v) {
    return std::count_if(v.items.begin(), v.items.end(), [](const VisualItem& i) {
      return i.role == VisualRole::Bus && i.color.x < 0.1f && i.model.transform_point({0, 0, 0}).x > 1.1f;
    });
  };
  auto top = [&](const SceneVisuals& v) {
    float y = 0;
    for (const VisualItem& i : v.items)
      if (i.role == VisualRole::Person) y = std::max(y, i.model.transform_point({0, 0.5f, 0}).y);
    return y;
  };
  Motions motions;
  const SceneVisuals shut = collect_scene_visuals(world, motions, 1.0f / 60);
  EXPECT_EQ(doorway(shut), 0);
  door_anim.SetBool("OpenDoor", true);
  person_anim.SetBool("PersonInBus", true);
  const SceneVisuals opening = collect_scene_visuals(world, motions, 0.1f);
  const SceneVisuals open = collect_scene_visuals(world, motions, 0.5f);
  EXPECT_EQ(doorway(opening), 1);
  EXPECT_EQ(doorway(open), 1);
  EXPECT_LT(top(open), top(shut) - 0.2f);
  door_anim.SetBool("OpenDoor", false);
  EXPECT_EQ(doorway(collect_scene_visuals(world, motions, 0.5f)), 0);
}

// The menus' backdrop: a scene file's still solids, moved so the focus is at the origin, drawn behind a
// world that drives no bus, and not behind one that does.
TEST(SceneVisuals, TheBackdropIsDrawnBehindAWorldThatDrivesNoBus) {
  busline::register_all_types();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "busline-backdrop-test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path city = dir / "city.json";
  std::ofstream(city) << R"({ "objects": [
    { "name": "Tower", "position": [100, 0, 50], "components": [ { "type": "Shape", "fields": { "size": [4, 20, 4] } } ] },
    { "name": "Cart", "position": [90, 0, 50], "components": [ { "type": "RigidBody" }, { "type": "Shape" } ] } ] })";
  World world;
  SceneBackdrop& backdrop = world.state<SceneBackdrop>();
  // Lowered by the focus's height, so what stands there stands on the world's ground.
  Result<void> loaded = backdrop.load(city, {100, 0.5f, 40});
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  ASSERT_EQ(backdrop.items().size(), 1u);  // the moving cart is no backdrop's
  EXPECT_NEAR(where(backdrop.items()[0]).x, 0, 1e-4);
  EXPECT_NEAR(where(backdrop.items()[0]).y, -0.5f, 1e-4);
  EXPECT_NEAR(where(backdrop.items()[0]).z, 10, 1e-4);

  World bare;
  Motions bare_motions;
  const float plain = where(collect_scene_visuals(bare, bare_motions, 0).items.front()).y;
  auto towers = [&] {
    Motions motions;
    const SceneVisuals v = collect_scene_visuals(world, motions, 0);
    const auto n = std::count_if(v.items.begin(), v.items.end(), [](const VisualItem& i) {
      return i.role == VisualRole::Solid && i.model.at(1, 1) > 19;
    });
    // The world's own ground goes down with the backdrop, and only then.
    EXPECT_NEAR(where(v.items.front()).y, plain + (n > 0 ? -0.5f : 0.0f), 1e-4);
    return n;
  };

  EXPECT_EQ(towers(), 1);
  // The showroom's bus stands in it too.
  Object& bus = bus_with_wheels(world, "Showroom");
  EXPECT_EQ(towers(), 1);
  bus.set_tag("Player");  // a level: its own city, no backdrop
  EXPECT_EQ(towers(), 0);

  std::ofstream(city) << "{ \"objects\": [ { \"name\": 3 } ] }";
  Result<void> broken = backdrop.load(city, {});
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().where.find("city.json"), std::string::npos) << broken.error().message();
  EXPECT_TRUE(backdrop.items().empty());
  bus.set_tag("Untagged");
  EXPECT_EQ(towers(), 0);
  std::filesystem::remove_all(dir);
}

// --- lamps: brake lights and reversing lights on the buses and the traffic ---

struct LampsLit {
  int brake = 0, reverse = 0;
};
// Lit lamps are over-bright: red ones brake, white ones reverse.
LampsLit lamps_lit(const SceneVisuals& v, VisualRole role) {
  LampsLit l;
  for (const VisualItem& i : v.items) {
    if (i.role != role || i.color.x < 1.5f) continue;
    if (i.color.y > 1.5f)
      ++l.reverse;
    else
      ++l.brake;
  }
  return l;
}

TEST(SceneVisuals, ABusShowsBrakeLightsWhileBrakingAndReversingLightsWhileBackingUp) {
  World world;
  Object& bus = world.create_object("Bus1");
  bus.set_tag("Player");
  bus.add_component<BoxCollider>().size = {2.4f, 3, 9};
  look(bus, ShapeRole::Bus, {2.4f, 3, 9});
  auto& body = bus.add_component<RigidBody>();
  auto& controls = bus.add_component<VehicleController>();
  controls.useExternalInput = false;
  struct Case {
    float roll;  // m/s along the bus, forward positive
    Input::Drive input;
    bool brake, reverse;
  };
  const Case cases[] = {
      {0, {0, 0, 0}, false, false},  {5, {1, 0, 0}, false, false},
      {5, {0, 0, 1}, true, false},   {5, {-1, 0, 0}, true, false},  // the brake pedal while rolling on
      {0, {-1, 0, 0}, false, true},                                 // standing: it backs up
      {-2, {-1, 0, 0}, false, true}, {-2, {1, 0, 0}, true, true},   // rolling back, stopped by the throttle
  };
  Motions motions;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.roll) + " m/s, throttle " + std::to_string(c.input.throttle) + ", brake " +
                 std::to_string(c.input.brake));
    body.set_velocity({0, 0, c.roll});
    controls.set_input(c.input);
    const LampsLit lit = lamps_lit(collect_scene_visuals(world, motions, 1.0f / 60), VisualRole::Bus);
    EXPECT_EQ(lit.brake, c.brake ? 2 : 0);
    EXPECT_EQ(lit.reverse, c.reverse ? 2 : 0);
  }
}

TEST(SceneVisuals, ACarShowsBrakeLightsWhileSlowingOrStandingAndReversingLightsBackingUp) {
  World world;
  Object& car = world.create_object("CityCar");
  car.add_component<BoxCollider>().size = {1.8f, 1.5f, 4.2f};
  look(car, ShapeRole::Car, {1.8f, 1.5f, 4.2f});
  auto& body = car.add_component<RigidBody>();
  body.isKinematic = true;
  Motions motions;
  auto at = [&](float roll, float dt) {
    body.set_velocity({0, 0, roll});
    return lamps_lit(collect_scene_visuals(world, motions, dt), VisualRole::Vehicle);
  };
  at(10, 0.1f);
  EXPECT_EQ(at(10, 0.1f).brake, 0);    // cruising
  EXPECT_EQ(at(8, 0.1f).brake, 2);     // 20 m/s² off its speed
  EXPECT_EQ(at(7.9f, 0.1f).brake, 2);  // still slowing, eased
  for (int i = 0; i < 10; ++i) at(7.9f, 0.1f);
  EXPECT_EQ(at(7.9f, 0.1f).brake, 0);  // steady again
  EXPECT_EQ(at(0, 0.1f).brake, 2);     // standing
  const LampsLit back = at(-2, 0.1f);
  EXPECT_EQ(back.reverse, 2);
  EXPECT_EQ(at(7.9f, 0.1f).reverse, 0);
}

// --- the stop zone: drawn where its rule counts the wheels, lit with the wheels it counts ---

const VisualItem* zone_floor(const SceneVisuals& v) {
  for (const VisualItem& i : v.items)
    if (i.role == VisualRole::Zone && i.mesh == MeshKind::Plane && i.opacity < 0.8f) return &i;
  return nullptr;
}

TEST(SceneVisuals, TheZoneLightsUpWhileArmedAndShowsWhichWheelsItCounts) {
  busline::register_all_types();
  World world;
  Object& holder = world.create_object("Stops");
  auto& stops = holder.add_component<ParkingController>();
  Object& zone = world.create_object("Pick1", &holder);
  zone.add_component<BoxCollider>().isTrigger = true;
  auto& pick = zone.add_component<PickParking>();
  look(zone, ShapeRole::Zone);
  Object& drop_zone = world.create_object("Drop", &holder);
  drop_zone.transform().set_local_position({0, 0, 60});
  drop_zone.add_component<BoxCollider>().isTrigger = true;
  auto& drop = drop_zone.add_component<DropParking>();
  look(drop_zone, ShapeRole::Zone);
  bus_with_wheels(world, "Bus1").set_tag("Player");
  // Pads under the wheels: (x, green) for each.
  auto pads = [](const SceneVisuals& v) {
    std::vector<std::pair<float, bool>> out;
    for (const VisualItem& i : v.items)
      if (i.role == VisualRole::Zone && i.mesh == MeshKind::Plane && i.opacity >= 0.8f)
        out.emplace_back(where(i).z, i.color.y > 1.5f);
    std::sort(out.begin(), out.end());
    return out;
  };
  Motions motions;
  const SceneVisuals idle = collect_scene_visuals(world, motions, 0);
  ASSERT_TRUE(zone_floor(idle));
  EXPECT_TRUE(pads(idle).empty());

  stops.pickParkingStart = true;  // in the zone the right way round: front wheels counted, back ones not
  pick.frontleft = pick.frontRight = true;
  const SceneVisuals armed = collect_scene_visuals(world, motions, 0);
  EXPECT_GT(zone_floor(armed)->opacity, zone_floor(idle)->opacity);
  using Pads = std::vector<std::pair<float, bool>>;
  EXPECT_EQ(pads(armed), (Pads{{-2.7f, false}, {-2.7f, false}, {2.7f, true}, {2.7f, true}}));

  // The flag is the current zone's: once the sequencer is on to the drop-off, the pick-up is not lit.
  stops.currntParkingPointCounter = 1;
  EXPECT_TRUE(pads(collect_scene_visuals(world, motions, 0)).empty());
  drop.dropParkingStart = true;
  drop.backLeft = true;
  EXPECT_EQ(pads(collect_scene_visuals(world, motions, 0)),
            (Pads{{-2.7f, false}, {-2.7f, true}, {2.7f, false}, {2.7f, false}}));
}

// The trigger counts a wheel as soon as its collider touches it, so the bar fills with the nose out of the
// trigger's box: the zone is drawn as far as the body may then reach. For each bus, standing at each place
// along the zone: the zone counts all four wheels exactly when the bus's body is inside the drawn zone.
TEST(SceneVisuals, TheZoneIsDrawnWhereItsRuleCountsAllFourWheels) {
  busline::register_all_types();
  log::set_echo(false);
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    World world;
    busline::install_systems(world);
    Object& holder = world.create_object("Stops");
    holder.add_component<ParkingController>();
    Object& zone = world.create_object("Pick1", &holder);
    zone.set_tag("PickParkingPoints");
    zone.add_component<BoxCollider>().isTrigger = true;
    zone.get_component<BoxCollider>()->size = {4.2f, 2, 14};
    auto& pick = zone.add_component<PickParking>();
    look(zone, ShapeRole::Zone);
    Result<SceneRoots> b = load_scene_text(
        R"({ "objects": [ { "name": "Bus", "include": "bus)" + std::to_string(n) + R"(.json" } ] })",
        BUSLINE_ASSETS_DIR "/buses/here.json");
    ASSERT_TRUE(b.ok()) << b.error().message();
    Object& bus = world.adopt(std::move(b.value()[0]));
    bus.set_tag("Player");
    bus.get_component<RigidBody>()->isKinematic = true;
    const float length = bus.get_component<BoxCollider>()->size.z;
    world.step();
    Motions motions;
    int counted_places = 0;
    for (float z = -12; z <= 12; z += 0.1f) {
      bus.transform().set_position({0, 0, -40});
      world.step();
      world.step();
      bus.transform().set_position({0, 0, z});
      for (int i = 0; i < 3; ++i) world.step();
      const bool counted = pick.wheelCounter == 4;
      counted_places += counted;
      // Kept while `floor` points into it.
      const SceneVisuals visuals = collect_scene_visuals(world, motions, 0);
      const VisualItem* floor = zone_floor(visuals);
      ASSERT_TRUE(floor);
      const float middle = where(*floor).z;
      const float half =
          (floor->model.transform_point({0, 0, 0.5f}) - floor->model.transform_point({0, 0, 0})).length();
      const float nose = z + length / 2 - (middle + half), tail = (middle - half) - (z - length / 2);
      // Inside with a margin either way, so a place on the very line is not judged by a hair.
      if (nose < -0.12f && tail < -0.12f) {
        EXPECT_TRUE(counted) << "inside at " << z;
      }
      if (nose > 0.12f || tail > 0.12f) {
        EXPECT_FALSE(counted) << "outside at " << z << " by " << std::max(nose, tail);
      }
    }
    EXPECT_GT(counted_places, 10);
  }
}

}  // namespace
}  // namespace bl::render
