// The level scene builds the level and the bus played; the others stand in empty until something needs
// them, and then are built as the load would have built them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/register_types.h"
#include "level/game_play_controller.h"
#include "level/level_manager.h"
#include "platform/core/log.h"
#include "platform/core/service_scope.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/store/store.h"
#include "progress/progress.h"

using namespace busline;

namespace {

class LevelScenePlan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    busline::register_all_types();
    bl::log::set_echo(false);
  }
  LevelScenePlan() : store(bl::Store::open_in_memory()) {
    progress::attach(services, store);
    busline::install_systems(world);
    EXPECT_TRUE(bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes()).ok());
  }

  bool play(int level, int bus) {
    progress::choose_level(level);
    progress::choose_bus(bus);
    if (!world.load_scene_now(*world.scenes().index_of("GamePlay"))) return false;
    world.step_frames(2);
    return true;
  }
  // The names of the children of `holder` that are built.
  std::vector<std::string> built(const char* holder) {
    std::vector<std::string> out;
    for (const auto& c : world.find(holder)->children())
      if (!c->deferred()) out.push_back(c->name());
    return out;
  }

  bl::Store store;
  bl::ServiceScope services;
  bl::World world;
};

using Names = std::vector<std::string>;

TEST_F(LevelScenePlan, OnlyTheLevelAndTheBusPlayedAreBuiltAndEachLoadBuildsItsOwn) {
  struct Case {
    int level, bus;
  };
  for (Case c : {Case{1, 1}, Case{4, 2}, Case{10, 6}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", bus " + std::to_string(c.bus));
    ASSERT_TRUE(play(c.level, c.bus));
    EXPECT_EQ(built("LevelManager"), Names{"Level" + std::to_string(c.level)});
    EXPECT_EQ(built("vehicles"), Names{"Bus" + std::to_string(c.bus)});
    // The others keep their places, names and inactive flags: ten levels and six buses all the same.
    EXPECT_EQ(world.find("LevelManager")->child_count(), 10u);
    EXPECT_EQ(world.find("vehicles")->child_count(), 6u);
    const bl::Object* marker = LevelManager::Instance()->vehiclePos.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->parent()->name(), "Level" + std::to_string(c.level));
    EXPECT_EQ(GamePlayController::Instance()->currentVehicle->name(), "Bus" + std::to_string(c.bus));
  }
}

// A load whose plan missed the level and the bus still plays them: built when switched on, on the start
// marker as a planned load puts it.
TEST_F(LevelScenePlan, ALevelAndABusTheLoadLeftWaitingAreBuiltWhenPlayed) {
  ASSERT_TRUE(play(3, 2));
  const bl::Vec3 planned = GamePlayController::Instance()->currentVehicle->transform().position();
  const std::size_t objects = world.find("LevelManager/Level3")->child_count();

  world.scenes().set_plan([](std::string_view) { return std::vector<std::string>{}; });
  ASSERT_TRUE(play(3, 2));
  EXPECT_EQ(built("LevelManager"), Names{"Level3"});
  EXPECT_EQ(built("vehicles"), Names{"Bus2"});
  EXPECT_EQ(world.find("LevelManager/Level3")->child_count(), objects);
  const bl::Vec3 late = GamePlayController::Instance()->currentVehicle->transform().position();
  EXPECT_NEAR((late - planned).length(), 0, 1e-5f);
}

// What walks the tree sees a waiting level as an empty object; a path into it builds it, whole and
// inactive, with its references resolved.
TEST_F(LevelScenePlan, APathIntoAWaitingLevelBuildsItAndItStaysInactive) {
  ASSERT_TRUE(play(1, 1));
  bl::Object* level4 = world.find("LevelManager")->find_child("Level4");
  ASSERT_NE(level4, nullptr);
  EXPECT_TRUE(level4->deferred());
  EXPECT_EQ(level4->child_count(), 0u);
  bl::Object* car = world.find("LevelManager")->find_child("Level4/OffRoadCar");
  ASSERT_NE(car, nullptr);
  EXPECT_FALSE(level4->deferred());
  EXPECT_FALSE(car->active_in_hierarchy());
  EXPECT_EQ(built("LevelManager"), (Names{"Level1", "Level4"}));
}

}  // namespace
