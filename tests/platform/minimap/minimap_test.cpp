/*
 * Checks a minimap by its effects: the marker it puts on a followed object, the camera height that
 * zooming moves and the store keeps, and the markers it reports as visible. Each test gets a fresh
 * world and an in-memory store, installed as the shared one before the body runs. Minimaps are
 * built outside the world and then adopted, since the saved height is read at creation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/service_scope.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/minimap/minimap.h"
#include "platform/store/store.h"

namespace bl {
namespace {

using ::testing::ElementsAre;

class MinimapTest : public ::testing::Test {
 protected:
  void SetUp() override { services.set(set_shared_store, &store); }

  // A minimap made the way a scene makes it: fields first, then the object goes live.
  Minimap& make(std::string key, std::optional<float> height = {}) {
    auto root = std::make_unique<Object>("Minimap");
    auto& m = root->add_component<Minimap>();
    // Must be set before adopt: a key assigned afterwards would miss the read of the saved height.
    m.heightKey = std::move(key);
    if (height) m.cameraHeight = *height;
    // Only the owning pointer moves, not the object, so m still refers to the same component.
    w.adopt(std::move(root));
    return m;
  }

  // Members are destroyed in reverse order: the world first, then the scope, and last the store,
  // which so outlives both.
  Store store = Store::open_in_memory();
  ServiceScope services;
  World w;
};

TEST_F(MinimapTest, FollowAddsOneMarkerWithThePlayerIconAndReusesIt) {
  Minimap& m = make("");
  m.playerIconSprite = "bus_icon";
  m.playerIconColor = {0, 1, 0};
  Object& bus = w.create_object("Bus");
  m.follow(&bus);
  // Following the same target twice must not add a second marker.
  m.follow(&bus);
  EXPECT_EQ(m.target(), &bus);
  auto markers = bus.get_components<MinimapMarker>();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->sprite, "bus_icon");
  EXPECT_EQ(markers[0]->color, (Vec3{0, 1, 0}));
}

TEST_F(MinimapTest, FollowReusesAMarkerTheTargetAlreadyHas) {
  Minimap& m = make("");
  Object& bus = w.create_object("Bus");
  auto& own = bus.add_component<MinimapMarker>();
  own.size = 3;
  m.follow(&bus);
  EXPECT_EQ(bus.get_components<MinimapMarker>().size(), 1u);
  // The marker takes the minimap's icon, here the default since none was set, but keeps its own
  // size of 3.
  EXPECT_EQ(own.sprite, "player");
  EXPECT_EQ(own.size, 3.0f);
}

TEST_F(MinimapTest, ANewMarkerCopiesTheTemplateAndLeavesWithTheTarget) {
  Minimap& m = make("");
  Object& tmpl = w.create_object("MarkerTemplate");
  tmpl.add_component<MinimapMarker>().size = 4;
  m.markerTemplate = tmpl.handle();
  Object& a = w.create_object("BusA");
  Object& b = w.create_object("BusB");
  m.follow(&a);
  ASSERT_TRUE(a.get_component<MinimapMarker>());
  EXPECT_EQ(a.get_component<MinimapMarker>()->size, 4.0f);
  m.follow(&b);
  // The old marker is looked for only after a full step, so its removal need not be immediate.
  w.step();
  EXPECT_EQ(a.get_component<MinimapMarker>(), nullptr);
  EXPECT_TRUE(b.get_component<MinimapMarker>());
}

TEST_F(MinimapTest, ZoomMovesByStepsWithinTheLimits) {
  Minimap& m = make("");
  struct Case {
    float steps, expected;
  };
  // From 60 with steps of 10 between 20 and 150.
  for (Case c : {Case{1, 50}, Case{-2, 70}, Case{0.5f, 65}, Case{10, 20}, Case{-100, 150}}) {
    // The height carries over between cases, so their order matters: 60 - 10 = 50, 50 + 20 = 70,
    // 70 - 5 = 65, then 65 - 100 stops at 20 and 20 + 1000 stops at 150.
    m.zoom(c.steps);
    EXPECT_EQ(m.cameraHeight, c.expected) << c.steps;
  }
}

TEST_F(MinimapTest, HeightIsSavedUnderTheKeyAndReadBackAtCreation) {
  Minimap& m = make("MinimapCameraHeight");
  EXPECT_EQ(m.cameraHeight, 60.0f);  // nothing saved yet: the scene's value
  EXPECT_FALSE(store.has_key("MinimapCameraHeight"));
  m.ZoomIn();
  EXPECT_EQ(store.kind_of("MinimapCameraHeight"), Store::Kind::Float);
  EXPECT_EQ(store.get_float("MinimapCameraHeight"), 50.0f);
  // The scene's 90 gives way to the 50 saved by the first minimap's zoom.
  Minimap& again = make("MinimapCameraHeight", 90.0f);
  EXPECT_EQ(again.cameraHeight, 50.0f);
}

TEST_F(MinimapTest, NothingIsSavedWithoutAKeyOrAStore) {
  make("").ZoomOut();
  EXPECT_FALSE(store.has_key(""));
  // Removed before the next minimap is made, so neither its creation nor its zoom has a store; the
  // height still moves from 60 to 70.
  set_shared_store(nullptr);
  Minimap& m = make("MinimapCameraHeight");
  m.ZoomOut();
  EXPECT_EQ(m.cameraHeight, 70.0f);
  EXPECT_FALSE(store.has_key("MinimapCameraHeight"));
}

TEST_F(MinimapTest, VisibleMarkersSkipDisabledOnesAndInactiveObjects) {
  Minimap& m = make("");
  auto marker = [&](const char* name, Object* parent = nullptr) -> MinimapMarker& {
    auto& mk = w.create_object(name, parent).add_component<MinimapMarker>();
    // The sprite repeats the object's name, so the result can be compared by name.
    mk.sprite = name;
    return mk;
  };
  marker("StopA");
  marker("StopB").set_enabled(false);
  Object& depot = w.create_object("Depot");
  marker("StopC", &depot);
  Object& closed = w.create_object("Closed");
  marker("StopD", &closed);
  // StopD's own object stays active; its inactive parent is what hides it, while StopC under an
  // active parent is listed.
  closed.set_active(false);
  std::vector<std::string> sprites;
  for (const MinimapMarker* mk : m.visible_markers(w)) sprites.push_back(mk->sprite);
  // ElementsAre checks order as well, here the order of creation.
  EXPECT_THAT(sprites, ElementsAre("StopA", "StopC"));
}

TEST_F(MinimapTest, RegisteredZoomOperations) {
  // A local registry, so the lookups depend only on what the next call registers.
  TypeRegistry reg;
  register_minimap_types(reg);
  ASSERT_TRUE(reg.find("MinimapMarker"));
  Minimap& m = make("");
  EXPECT_TRUE(reg.call(m.object(), "Minimap", "ZoomIn", {}));
  EXPECT_EQ(m.cameraHeight, 50.0f);
  EXPECT_TRUE(reg.call(m.object(), "Minimap", "ZoomOut", {}));
  EXPECT_EQ(m.cameraHeight, 60.0f);
}

}  // namespace
}  // namespace bl
