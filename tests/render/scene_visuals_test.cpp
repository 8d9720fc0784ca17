#include "render/scene_visuals.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/animation/animator.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/tween/path_container.h"
#include "platform/visual/shape.h"

namespace bl::render {
namespace {

std::size_t count(const SceneVisuals& v, VisualRole role, MeshKind mesh) {
  return static_cast<std::size_t>(std::count_if(v.items.begin(), v.items.end(), [&](const VisualItem& i) {
    return i.role == role && i.mesh == mesh;
  }));
}

Vec3 where(const VisualItem& i) { return {i.model.at(0, 3), i.model.at(1, 3), i.model.at(2, 3)}; }

TEST(SceneVisuals, ScenesWithoutShapesGetTheirLookFromTagsNamesAndColliders) {
  World world;
  Object& bus = world.create_object("Bus1");
  bus.set_tag("Player");
  bus.add_component<BoxCollider>().size = {2.4f, 3, 9};
  for (const char* tag : {"FrontLeftWheel", "FrontRightWheel", "BackLeftWheel", "BackRightWheel"}) {
    Object& w = world.create_object(tag, &bus);
    w.set_tag(tag);
    w.add_component<BoxCollider>().size = {0.3f, 1, 1};
  }
  Object& water = world.create_object("Water");
  water.set_tag("water");
  water.transform().set_local_position({0, 0, 160});
  water.add_component<BoxCollider>().isTrigger = true;
  Object& zone = world.create_object("Pick1");
  zone.add_component<BoxCollider>().isTrigger = true;
  Object& walker = world.create_object("Passenger1");
  walker.set_tag("Passangers");
  walker.add_component<CircleCollider>();
  Object& hidden = world.create_object("Pick2");
  hidden.add_component<BoxCollider>().isTrigger = true;
  hidden.set_active(false);
  Object& invisible = world.create_object("SomeTrigger");
  invisible.add_component<BoxCollider>().isTrigger = true;

  Motions spin;
  SceneVisuals v = collect_scene_visuals(world, spin, 1.0f / 60);
  EXPECT_EQ(count(v, VisualRole::Wheel, MeshKind::Cylinder), 4u);
  EXPECT_GE(count(v, VisualRole::Bus, MeshKind::Box), 1u);
  EXPECT_TRUE(std::all_of(v.items.begin(), v.items.end(), [](const VisualItem& i) {
    return (i.role == VisualRole::Bus || i.role == VisualRole::Wheel) == i.player_body;
  }));
  ASSERT_EQ(count(v, VisualRole::Water, MeshKind::Plane), 1u);
  auto w = std::find_if(v.items.begin(), v.items.end(), [](const VisualItem& i) { return i.role == VisualRole::Water; });
  EXPECT_GT(w->color.z, w->color.x);  // blue
  EXPECT_NEAR(where(*w).z, 160, 1e-3);
  // One active zone: a see-through floor and its arrow; the inactive one and the plain trigger draw nothing.
  EXPECT_EQ(count(v, VisualRole::Zone, MeshKind::Plane), 1u);
  EXPECT_EQ(count(v, VisualRole::Zone, MeshKind::Arrow), 1u);
  for (const VisualItem& i : v.items) {
    if (i.role == VisualRole::Zone) {
      EXPECT_LT(i.opacity, 1.0f);
    }
  }
  EXPECT_EQ(count(v, VisualRole::Person, MeshKind::Sphere), 1u);
  EXPECT_EQ(count(v, VisualRole::Solid, MeshKind::Box), 0u);
  ASSERT_TRUE(v.first_bus);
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

TEST(SceneVisuals, TheLevelsRouteIsAFaintLineOnTheRoadAndOtherPathsAreNotDrawn) {
  World world;
  auto path = [&](const char* name, std::vector<Vec3> points) {
    Object& o = world.create_object(name);
    o.add_component<PathContainer>();
    int i = 0;
    for (Vec3 p : points) world.create_object("P" + std::to_string(++i), &o).transform().set_local_position(p);
  };
  path("Route", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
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
  const float quarter = spin.spin(bus, 3.14159265f / 4, 1, 0.5f);
  EXPECT_NEAR(quarter, 90, 1e-2);
}

// The door folds open over half a second once its animator says "OpenDoor", and shuts the same way; a
// person the animator puts in the bus sits, lower than one standing.
TEST(SceneVisuals, TheDoorAndThePeopleFollowTheirAnimators) {
  World world;
  Object& bus = world.create_object("Bus1");
  bus.set_tag("Player");
  bus.add_component<BoxCollider>().size = {2.4f, 3, 9};
  Object& door = world.create_object("door", &bus);
  door.transform().set_local_position({1.2f, 1.2f, 3.3f});
  auto& door_anim = door.add_component<Animator>();
  door_anim.boolParameters = {"OpenDoor"};
  Object& person = world.create_object("Passenger");
  person.set_tag("Passangers");
  person.add_component<CircleCollider>().radius = 0.3f;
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

}  // namespace
}  // namespace bl::render
