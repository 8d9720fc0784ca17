/*
 * Plays the menu by script up to a level whose scene data is malformed, then checks that the level
 * selection is back with a message. The shipped build order supplies the scenes, except that the
 * level's own builder is a broken one. The script presses buttons and checks panels, text and log
 * in turn; the test itself judges only the exit code.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/service_scope.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/script/script_runner.h"
#include "platform/store/store.h"
#include "progress/progress.h"

namespace {

// A level scene whose data is broken must not leave the player behind the loading panel.
TEST(LevelLoad, ABrokenLevelSceneReturnsToTheLevelSelectionWithAMessage) {
  bl::log::set_echo(false);
  busline::register_all_types();
  bl::Store store = bl::Store::open_in_memory();
  bl::ServiceScope services;
  progress::attach(services, store);
  bl::World world;
  busline::install_systems(world);
  ASSERT_TRUE(bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes()).ok());
  // Added after the build order is read, so that this builder answers for the name. The number 3
  // stands where the loader wants a string, and the path passed second opens the error the script
  // looks for in the log.
  world.scenes().add("GamePlay", [](const bl::SceneBuildContext&) {
    return bl::load_scene_text("{\"objects\": [{\"name\": 3}]}", "scenes/GamePlay.json");
  });
  std::ostringstream out, err;
  // The last two script lines press the same level again: a failed load must leave the button able
  // to start another.
  int code = bl::script::run_script(world, store,
                                    "scene MainMenu\n"
                                    "press @MainMenuUIManager.onClikStartBtn\n"
                                    "press @VehicleManager.vehicleSelectClick\n"
                                    "press @LevelSelectionManager.onClickLevelBtn:1\n"
                                    "until shown MainMenuUIManager.levelSelectionPenal true 5\n"
                                    "expect shown MainMenuUIManager.loadingPenal false\n"
                                    "expect scene \"MainMenu\"\n"
                                    "expect text LevelSelectionManager.loadFailedText \"The level could not "
                                    "be loaded. Please try again.\"\n"
                                    "expect log \"LevelSelectionManager: cannot load the level: "
                                    "scenes/GamePlay.json: /objects/0/name: expected a string, found 3\"\n"
                                    "press @LevelSelectionManager.onClickLevelBtn:1\n"
                                    "expect shown MainMenuUIManager.loadingPenal true\n",
                                    "load_failure.txt", out, err);
  EXPECT_EQ(code, 0) << err.str();
}

}  // namespace
