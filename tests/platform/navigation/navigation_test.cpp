#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/type_registry.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navmesh.h"

namespace bl {
namespace {

// An L of two overlapping roads, 8 m wide: along x at z = 0, then up +z at x = 16.
struct Rect {
  float x0, x1, z0, z1;
  bool contains(Vec3 p, float margin) const {
    return p.x >= x0 - margin && p.x <= x1 + margin && p.z >= z0 - margin && p.z <= z1 + margin;
  }
};
constexpr Rect kLegA{-20, 20, -4, 4};
constexpr Rect kLegB{12, 20, -4, 44};
constexpr Vec3 kStart{-18, 0, 0};
constexpr Vec3 kEnd{16, 0, 42};

bool on_l(Vec3 p) {
  return kLegA.contains(p, 0.05f) || kLegB.contains(p, 0.05f);
}

float flat(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

Object& add_area(Object& parent, Vec3 position, Vec3 size, NavArea area = NavArea::Walkable) {
  Object& o = parent.create_child("Area");
  o.transform().set_local_position(position);
  auto& a = o.add_component<NavigationArea>();
  a.size = size;
  a.area = area;
  return o;
}

std::vector<NavBox> l_boxes() {
  return {NavBox::flat({0, 0, 0}, 40, 8), NavBox::flat({16, 0, 20}, 8, 48)};
}

// Every point along the path, every half metre, lies on the L.
void expect_path_on_l(const std::vector<Vec3>& corners) {
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const Vec3 a = corners[i - 1], b = corners[i];
    const int n = static_cast<int>(flat(a, b) / 0.5f) + 1;
    for (int k = 0; k <= n; ++k) {
      const Vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(n));
      EXPECT_TRUE(on_l(p)) << "segment " << i << " leaves the roads at " << p.x << ", " << p.z;
    }
  }
}

TEST(NavMeshBuild, APathRoundTheCornerOfAnLOfOverlappingAreas) {
  auto mesh = build_navmesh(l_boxes());
  ASSERT_TRUE(mesh);
  NavPath path = mesh->find_path(kStart, kEnd);
  ASSERT_EQ(path.status, PathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(flat(path.corners.front(), kStart), 0.5f);
  EXPECT_LT(flat(path.corners.back(), kEnd), 0.5f);
  expect_path_on_l(path.corners);
  // The turn hugs the inner corner (12, 4), kept about an agent radius off it.
  bool turns_at_corner = false;
  for (const Vec3& c : path.corners) turns_at_corner |= flat(c, {12, 0, 4}) < 2.5f;
  EXPECT_TRUE(turns_at_corner);
  EXPECT_GT(path.length(), flat(kStart, kEnd));
  EXPECT_LT(path.length(), 34.0f + 42.0f);  // shorter than along the middle of both legs
}

TEST(NavMeshBuild, ALongRoadAcrossManyTilesIsOneStraightPath) {
  const std::vector<NavBox> road{NavBox::flat({0, 0, 0}, 300, 8)};
  auto mesh = build_navmesh(road);
  ASSERT_TRUE(mesh);
  NavPath path = mesh->find_path({-148, 0, 0}, {148, 0, 0});
  EXPECT_EQ(path.status, PathStatus::Complete);
  EXPECT_EQ(path.corners.size(), 2u);
  EXPECT_NEAR(path.length(), 296.0f, 0.5f);
  // However many threads build the tiles, the mesh is the same.
  NavBuildSettings one_thread;
  one_thread.threads = 1;
  EXPECT_EQ(build_navmesh(road, one_thread)->polygon_count(), mesh->polygon_count());
}

TEST(NavMeshBuild, NothingToBuildGivesNoMesh) {
  World w;
  EXPECT_EQ(build_navmesh(w), nullptr);
  EXPECT_EQ(build_navmesh(std::vector<NavBox>{}), nullptr);
  // A lane narrower than the agent is eroded away entirely.
  EXPECT_EQ(build_navmesh(std::vector<NavBox>{NavBox::flat({0, 0, 0}, 30, 1.5f)}), nullptr);
}

TEST(NavMeshBuild, AreasTurnAndScaleWithTheirObjects) {
  struct Case {
    const char* what;
    float yaw;
    Vec3 parent_scale;
    Vec3 probe;
    bool on_mesh;
  };
  // A 40 m x 6 m area along its local x.
  const Case cases[] = {
      {"unturned, along x", 0, {1, 1, 1}, {15, 0, 0}, true},
      {"unturned, not along z", 0, {1, 1, 1}, {0, 0, 15}, false},
      {"turned a quarter, along z", 90, {1, 1, 1}, {0, 0, 15}, true},
      {"turned a quarter, not along x", 90, {1, 1, 1}, {15, 0, 0}, false},
      {"turned 45 degrees, on the diagonal", 45, {1, 1, 1}, {10, 0, -10}, true},
      {"scaled up by its parent", 0, {2, 1, 1}, {35, 0, 0}, true},
      {"scaled down by its parent", 0, {0.5f, 1, 1}, {15, 0, 0}, false},
  };
  for (const Case& c : cases) {
    World w;
    Object& parent = w.create_object("Roads");
    parent.transform().set_local_scale(c.parent_scale);
    Object& road = add_area(parent, {}, {40, 0, 6});
    road.transform().set_local_euler_angles({0, c.yaw, 0});
    auto mesh = build_navmesh(w);
    ASSERT_TRUE(mesh) << c.what;
    EXPECT_EQ(mesh->nearest_point(c.probe, 0.3f).has_value(), c.on_mesh) << c.what;
  }
}

TEST(NavMeshBuild, InactiveAreasAreLeftOut) {
  World w;
  Object& roads = w.create_object("Roads");
  add_area(roads, {0, 0, 0}, {20, 0, 6});
  add_area(roads, {0, 0, 50}, {20, 0, 6}).set_active(false);
  add_area(roads, {0, 0, 100}, {20, 0, 6}).get_component<NavigationArea>()->set_enabled(false);
  auto mesh = build_navmesh(w);
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(mesh->nearest_point({0, 0, 0}, 0.3f));
  EXPECT_FALSE(mesh->nearest_point({0, 0, 50}, 0.3f));
  EXPECT_FALSE(mesh->nearest_point({0, 0, 100}, 0.3f));
}

TEST(NavMeshBuild, AreaMasksKeepAgentsToTheirAreas) {
  // A pavement, a road overlapping it, and another pavement across the road; where areas overlap, the
  // ground is road.
  auto mesh = build_navmesh(std::vector<NavBox>{NavBox::flat({0, 0, 0}, 30, 6, 0, NavArea::Walkable),
                                                NavBox::flat({25, 0, 0}, 30, 6, 0, NavArea::Drivable),
                                                NavBox::flat({50, 0, 0}, 30, 6, 0, NavArea::Walkable)});
  ASSERT_TRUE(mesh);
  const Vec3 pavement{-10, 0, 0}, road{25, 0, 0}, overlap{12.5f, 0, 0};
  const int walk = area_bit(NavArea::Walkable), drive = area_bit(NavArea::Drivable);
  EXPECT_TRUE(mesh->nearest_point(pavement, 0.3f, walk));
  EXPECT_FALSE(mesh->nearest_point(pavement, 0.3f, drive));
  EXPECT_TRUE(mesh->nearest_point(road, 0.3f, drive));
  EXPECT_FALSE(mesh->nearest_point(road, 0.3f, walk));
  EXPECT_TRUE(mesh->nearest_point(overlap, 0.3f, drive));
  EXPECT_FALSE(mesh->nearest_point(overlap, 0.3f, walk));

  EXPECT_EQ(mesh->find_path(pavement, road).status, PathStatus::Complete);
  EXPECT_EQ(mesh->find_path(pavement, road, walk).status, PathStatus::Invalid);
  // A walker asked onto the road is sent to the nearest point of the pavement.
  NavPath onto = mesh->find_path(pavement, {12, 0, 0}, walk);
  EXPECT_EQ(onto.status, PathStatus::Complete);
  ASSERT_FALSE(onto.corners.empty());
  EXPECT_LT(onto.corners.back().x, 10.5f);
  // The far pavement cannot be reached on foot: the path ends where this one does.
  NavPath across = mesh->find_path(pavement, {60, 0, 0}, walk);
  EXPECT_EQ(across.status, PathStatus::Partial);
  ASSERT_FALSE(across.corners.empty());
  EXPECT_LT(across.corners.back().x, 10.5f);
  EXPECT_EQ(mesh->find_path(pavement, {60, 0, 0}).status, PathStatus::Complete);
}

// A level as a scene brings it: the whole tree at once, the mesh built in its start step.
struct Level {
  NavigationMesh* mesh = nullptr;
  NavMeshAgent* agent = nullptr;
  Object* bus = nullptr;
};

Level make_level(World& w, bool with_areas = true, float stopping_distance = 0) {
  Level level;
  auto root = std::make_unique<Object>("Level");
  level.mesh = &root->add_component<NavigationMesh>();
  if (with_areas) {
    add_area(*root, {0, 0, 0}, {40, 0, 8});
    add_area(*root, {16, 0, 20}, {8, 0, 48});
  }
  level.bus = &root->create_child("Bus");
  level.bus->transform().set_local_position(kStart);
  level.agent = &level.bus->add_component<NavMeshAgent>();
  level.agent->stoppingDistance = stopping_distance;
  w.adopt(std::move(root));
  w.step();
  return level;
}

void run(World& w, float seconds) {
  w.step_frames(static_cast<int>(seconds * 60));
}

TEST(NavAgent, ReachesItsDestinationWithinTheStoppingDistance) {
  for (float stop : {0.0f, 3.0f}) {
    SCOPED_TRACE(stop);
    World w;
    Level level = make_level(w, true, stop);
    NavMeshAgent& agent = *level.agent;
    ASSERT_TRUE(agent.SetDestination(kEnd));
    EXPECT_FALSE(agent.pathPending());  // the mesh is there: planned at once
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.pathStatus(), PathStatus::Complete);
    float last = agent.remainingDistance();
    EXPECT_GT(last, flat(kStart, kEnd));
    bool decreasing = true, on_roads = true;
    for (int frame = 0; frame < 30 * 60; ++frame) {
      w.step();
      const float now = agent.remainingDistance();
      decreasing &= now <= last + 1e-3f;
      last = now;
      on_roads &= on_l(level.bus->transform().position());
    }
    EXPECT_TRUE(decreasing);
    EXPECT_TRUE(on_roads);
    EXPECT_LE(agent.remainingDistance(), stop + 0.01f);
    EXPECT_NEAR(flat(level.bus->transform().position(), kEnd), stop, 0.05f);
    EXPECT_EQ(agent.velocity(), Vec3{});
    EXPECT_EQ(agent.desiredVelocity(), Vec3{});
    // It drove up the second leg and faces along it.
    EXPECT_GT(level.bus->transform().forward().z, 0.95f);
    EXPECT_EQ(level.bus->transform().position().y, kStart.y);
  }
}

TEST(NavAgent, VelocityAndDesiredVelocityPointAlongThePath) {
  World w;
  NavMeshAgent& agent = *make_level(w).agent;
  ASSERT_TRUE(agent.SetDestination(kEnd));
  run(w, 0.25f);
  const Vec3 here = agent.object().transform().position();
  const Vec3 along = (agent.steeringTarget() - here).normalized();
  EXPECT_GT(dot(agent.velocity().normalized(), along), 0.99f);
  EXPECT_GT(dot(agent.desiredVelocity().normalized(), along), 0.99f);
  // Still speeding up at 8 m/s² after a quarter second; it wants full speed.
  EXPECT_NEAR(agent.velocity().length(), 2.0f, 0.3f);
  EXPECT_NEAR(agent.desiredVelocity().length(), agent.speed, 1e-3f);
  run(w, 1.5f);
  EXPECT_NEAR(agent.velocity().length(), agent.speed, 0.05f);
  EXPECT_EQ(agent.velocity().y, 0.0f);
  // It turns towards where it goes at no more than angularSpeed: 180 degrees take 1.5 s.
  EXPECT_GT(dot(agent.object().transform().forward(), along), 0.99f);
}

// The distance left and the next corner are kept between changes of the path, for the several readers
// of one frame: every change must show at once.
TEST(NavAgent, DistanceAndNextCornerFollowEveryChangeOfThePath) {
  World w;
  NavMeshAgent& agent = *make_level(w).agent;
  Object& bus = agent.object();
  ASSERT_TRUE(agent.SetDestination(kEnd));
  const float planned = agent.remainingDistance();
  EXPECT_NEAR(agent.steeringTarget().z, 0.0f, 4.0f);  // the corner of the L, not the end
  EXPECT_GT(flat(agent.steeringTarget(), kEnd), 10.0f);
  w.step();
  EXPECT_LT(agent.remainingDistance(), planned);  // the agent's own move

  // A new destination straight ahead on the first leg.
  const Vec3 ahead{0, 0, 0};
  ASSERT_TRUE(agent.SetDestination(ahead));
  EXPECT_NEAR(agent.remainingDistance(), flat(bus.transform().position(), ahead), 0.01f);
  EXPECT_NEAR(flat(agent.steeringTarget(), ahead), 0.0f, 0.01f);

  // Pushed aside by something else, less than a replan's worth: the next step walks the path from there.
  bus.transform().set_position(bus.transform().position() + Vec3{0, 0, 1.5f});
  w.step();
  EXPECT_NEAR(agent.remainingDistance(), flat(bus.transform().position(), ahead), 0.01f);

  agent.ResetPath();
  EXPECT_EQ(agent.remainingDistance(), 0.0f);
  EXPECT_EQ(agent.steeringTarget(), bus.transform().position());
  ASSERT_TRUE(agent.SetDestination(kEnd));
  EXPECT_GT(agent.remainingDistance(), flat(bus.transform().position(), kEnd));
}

// Far from its stop point an agent steps without searching its path to the end. It must drive exactly as
// one whose distance left is read in full every frame: same pose, same velocity, to the last bit.
TEST(NavAgent, ItDrivesTheSameWhetherOrNotItsDistanceLeftIsRead) {
  struct Case {
    float stop, acceleration, speed;
  };
  for (const Case c : {Case{0, 8, 8}, Case{3, 8, 8}, Case{0, 0, 8}, Case{2, 30, 4}, Case{0, 2, 12}}) {
    SCOPED_TRACE(testing::Message() << "stop " << c.stop << " acceleration " << c.acceleration);
    World plain, read;
    NavMeshAgent* agents[] = {make_level(plain, true, c.stop).agent, make_level(read, true, c.stop).agent};
    for (NavMeshAgent* a : agents) {
      a->acceleration = c.acceleration;
      a->speed = c.speed;
      ASSERT_TRUE(a->SetDestination(kEnd));
    }
    // A push by something else halfway, as a bus gives: the path is walked on from there.
    for (int frame = 0; frame < 20 * 60; ++frame) {
      if (frame == 90)
        for (NavMeshAgent* a : agents)
          a->object().transform().set_position(a->object().transform().position() + Vec3{0, 0, 0.7f});
      (void)agents[1]->remainingDistance();
      plain.step();
      read.step();
      const Transform &p = agents[0]->object().transform(), &r = agents[1]->object().transform();
      ASSERT_EQ(p.position(), r.position()) << "frame " << frame;
      ASSERT_EQ(p.rotation().y, r.rotation().y) << "frame " << frame;
      ASSERT_EQ(agents[0]->velocity(), agents[1]->velocity()) << "frame " << frame;
      ASSERT_EQ(agents[0]->desiredVelocity(), agents[1]->desiredVelocity()) << "frame " << frame;
    }
    EXPECT_NEAR(agents[0]->remainingDistance(), c.stop, 0.01f);
  }
}

// remaining_within answers as remainingDistance() <= limit would, far from the end and near it.
TEST(NavAgent, RemainingWithinAgreesWithTheDistanceLeft) {
  World w;
  NavMeshAgent& agent = *make_level(w, true, 2).agent;
  ASSERT_TRUE(agent.SetDestination(kEnd));
  // One limit a frame, asked before the distance is read in full, then the rest with it known.
  const float limits[] = {-1, 0, 2.01f, 5, 20, 40, 1000};
  constexpr int kLimits = std::size(limits);
  int seen_within = 0, seen_beyond = 0;
  for (int frame = 0; frame < 15 * 60; ++frame) {
    w.step();
    for (int k = 0; k < kLimits; ++k) {
      const float limit = limits[(frame + k) % kLimits];
      const bool within = agent.remaining_within(limit);
      ASSERT_EQ(within, agent.remainingDistance() <= limit)
          << "frame " << frame << ", limit " << limit << ", left " << agent.remainingDistance();
      (within ? seen_within : seen_beyond)++;
    }
  }
  EXPECT_GT(seen_within, 0);
  EXPECT_GT(seen_beyond, 0);
  agent.ResetPath();
  EXPECT_TRUE(agent.remaining_within(0));
  EXPECT_FALSE(agent.remaining_within(-1));
}

TEST(NavAgent, NothingMovesItWhileStoppedOrAtTimeScaleZero) {
  struct Case {
    const char* what;
    void (*hold)(NavMeshAgent&, World&);
    void (*release)(NavMeshAgent&, World&);
  };
  const Case cases[] = {
      {"set_is_stopped", [](NavMeshAgent& a, World&) { a.set_is_stopped(true); },
       [](NavMeshAgent& a, World&) { a.set_is_stopped(false); }},
      {"the isStopped field", [](NavMeshAgent& a, World&) { a.isStopped = true; },
       [](NavMeshAgent& a, World&) { a.isStopped = false; }},
      {"time scale 0", [](NavMeshAgent&, World& w) { w.clock().set_time_scale(0); },
       [](NavMeshAgent&, World& w) { w.clock().set_time_scale(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    NavMeshAgent& agent = *make_level(w).agent;
    ASSERT_TRUE(agent.SetDestination(kEnd));
    run(w, 0.5f);
    c.hold(agent, w);
    const Vec3 held = agent.object().transform().position();
    const float remaining = agent.remainingDistance();
    run(w, 1);
    EXPECT_EQ(agent.object().transform().position(), held);
    EXPECT_EQ(agent.remainingDistance(), remaining);
    EXPECT_TRUE(agent.hasPath());
    c.release(agent, w);
    run(w, 0.5f);
    EXPECT_GT(flat(agent.object().transform().position(), held), 0.5f);
  }
}

TEST(NavAgent, DestinationsOffTheMeshSnapWithinReachAndFailBeyond) {
  struct Case {
    const char* what;
    Vec3 target;
    bool plans;
  };
  const Case cases[] = {
      {"beyond the end of the second leg", {16, 0, 44 + kSnapReach - 2}, true},
      {"beside the first leg", {0, 0, -4 - kSnapReach + 2}, true},
      {"far off", {0, 0, -40}, false},
      {"far above", {16, 0 + 3 * kSnapHeight, 42}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    NavMeshAgent& agent = *make_level(w).agent;
    ASSERT_TRUE(agent.SetDestination(kEnd));
    EXPECT_EQ(agent.SetDestination(c.target), c.plans);
    EXPECT_EQ(agent.hasPath(), c.plans);
    if (c.plans) {
      EXPECT_TRUE(on_l(agent.destination()));
      EXPECT_LT(flat(agent.destination(), c.target), kSnapReach);
    } else {
      EXPECT_EQ(agent.remainingDistance(), 0.0f);  // the earlier path is gone too
      const Vec3 before = agent.object().transform().position();
      run(w, 0.5f);
      EXPECT_EQ(agent.object().transform().position(), before);
    }
  }
}

TEST(NavAgent, ALevelWithoutAreasHasNoMeshAndItsAgentsNoPath) {
  World w;
  Level level = make_level(w, false);
  EXPECT_TRUE(level.mesh->built());
  EXPECT_EQ(level.mesh->mesh(), nullptr);
  EXPECT_FALSE(level.agent->SetDestination(kEnd));
  EXPECT_FALSE(level.agent->pathPending());
  EXPECT_FALSE(level.agent->hasPath());
  EXPECT_EQ(level.agent->pathStatus(), PathStatus::Invalid);
  EXPECT_EQ(level.agent->remainingDistance(), 0.0f);
  EXPECT_EQ(level.agent->steeringTarget(), kStart);
  run(w, 0.5f);
  EXPECT_EQ(level.bus->transform().position(), kStart);

  // With no mesh component at all.
  Object& walker = w.create_object("Walker");
  EXPECT_FALSE(walker.add_component<NavMeshAgent>().SetDestination(kEnd));
}

// Asks for a path in its start step, which may come before the mesh's own.
class Commuter : public Component {
 public:
  bool accepted = false, pending = false;
  void start() override {
    auto* agent = object().get_component<NavMeshAgent>();
    accepted = agent->SetDestination(kEnd);
    pending = agent->pathPending();
  }
};

TEST(NavAgent, APathAskedForBeforeTheMeshIsBuiltIsPendingUntilTheNextFrame) {
  World w;
  auto root = std::make_unique<Object>("Level");
  Object& bus = root->create_child("Bus");  // ahead of the mesh in the tree: it starts first
  bus.transform().set_local_position(kStart);
  auto& agent = bus.add_component<NavMeshAgent>();
  auto& commuter = bus.add_component<Commuter>();
  Object& roads = root->create_child("Roads");
  auto& mesh = roads.add_component<NavigationMesh>();
  add_area(roads, {0, 0, 0}, {40, 0, 8});
  add_area(roads, {16, 0, 20}, {8, 0, 48});
  w.adopt(std::move(root));
  w.step();
  EXPECT_TRUE(commuter.accepted);
  EXPECT_TRUE(commuter.pending);
  EXPECT_TRUE(mesh.built());
  EXPECT_FALSE(agent.pathPending());
  EXPECT_TRUE(agent.hasPath());
  EXPECT_GT(agent.remainingDistance(), flat(kStart, kEnd));
}

TEST(NavAgent, ALevelFromASceneFileUsesTheRegisteredTypes) {
  register_navigation_types(type_registry());
  const char* text = R"({ "objects": [ { "name": "Level", "components": [ { "type": "NavigationMesh" } ],
    "children": [
      { "name": "Road", "rotation": [0, 90, 0],
        "components": [ { "type": "NavigationArea",
                          "fields": { "size": [60, 0, 8], "area": "Drivable" } } ] },
      { "name": "Car", "position": [0, 0, -25],
        "components": [ { "type": "NavMeshAgent", "fields": { "speed": 12, "areaMask": 2 } } ] }
    ] } ] })";
  Result<SceneRoots> build = load_scene_text(text, "level.json");
  ASSERT_TRUE(build.ok()) << build.error().message();
  World w;
  Object& level = w.adopt(std::move(build.value().at(0)));
  w.step();
  auto* car = level.find_child("Car")->get_component<NavMeshAgent>();
  ASSERT_TRUE(car);
  EXPECT_EQ(car->speed, 12.0f);
  EXPECT_EQ(car->angularSpeed, 120.0f);
  EXPECT_TRUE(car->SetDestination({0, 0, 25}));  // along the turned road
  EXPECT_NEAR(car->remainingDistance(), 50.0f, 0.5f);
  car->areaMask = area_bit(NavArea::Walkable);
  EXPECT_FALSE(car->SetDestination({0, 0, 25}));
}

}  // namespace
}  // namespace bl
