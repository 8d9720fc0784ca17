/*
 * Shows which levels are open and takes the player from a pressed button to the level scene.
 * start() sets up the buttons, onClickLevelBtn records the choice and swaps the panels, and the
 * LoadMyScreen routine then follows the background load frame by frame. The routine and
 * load_failed share `check` and `async`, which hold the one load request; a failure clears both
 * and brings the level panel back.
 */
#include "frontend/level_selection_manager.h"

#include "ads/ads_manager.h"
#include "frontend/main_menu_ui_manager.h"
#include "platform/core/async_load.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/shown.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

namespace busline {

namespace {

// The same scene serves every level, so the number travels separately, through
// progress::choose_level.
constexpr const char* kLevelScene = "GamePlay";
constexpr const char* kLoadFailed = "The level could not be loaded. Please try again.";

// A button with fewer children than expected is left as it is.
void show_child(bl::Object& button, std::size_t index, bool shown) {
  if (index < button.child_count()) button.child(index).set_active(shown);
}

}  // namespace

void LevelSelectionManager::start() {
  progress::init_level_selection_first_run();
  bl::Object* levels = Levels.get();
  if (!levels) return;
  // With 3 selectable levels, children 0 to 2 are shown open and child 3 onwards is locked, which
  // matches onClickLevelBtn accepting 1 to 3.
  const int open = progress::selectable_levels();
  for (std::size_t i = 0; i < levels->child_count(); ++i) {
    bl::Object& button = levels->child(i);
    if (static_cast<int>(i) < open) {
      show_child(button, 0, true);
      show_child(button, 1, false);
    } else {
      show_child(button, 0, false);
      if (bl::Button* b = button.get_component<bl::Button>()) b->set_enabled(false);
      show_child(button, 1, true);
    }
  }
}

void LevelSelectionManager::onClickLevelBtn(int LevelNo) {
  // Only open buttons react; anything else would play a level never reached.
  if (LevelNo < 1 || LevelNo > progress::selectable_levels()) {
    bl::log::warning("LevelSelectionManager: level {} is not open", LevelNo);
    return;
  }
  progress::choose_level(LevelNo);
  if (MainMenuUIManager* menu = MainMenuUIManager::Instance()) {
    bl::set_shown(menu->loadingPenal, true);
    bl::set_shown(menu->levelSelectionPenal, false);
  }
  start_routine(LoadMyScreen(kLevelScene));
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowAppLovin();
}

// The scene name is taken by value because the coroutine outlives the call that starts it, and a
// reference to the caller's temporary string would dangle.
bl::Routine LevelSelectionManager::LoadMyScreen(std::string scene) {
  if (!check) {
    check = true;
    async = world().load_scene_async(scene);
  }
  if (!async) {
    load_failed("there is no scene \"" + scene + "\"");
    co_return;
  }
  // Activation is held back so that the bar can be filled before the scenes change. At progress
  // 0.45 the bar shows 0.45; at 0.9 it jumps to 1 and activation is allowed, after which the loop
  // waits for done().
  async->set_allow_scene_activation(false);
  MainMenuUIManager* menu = MainMenuUIManager::Instance();
  bl::Image* bar = menu ? menu->loadingBar.get() : nullptr;
  while (!async->done()) {
    const float progress = async->progress();
    if (bar) bar->set_fill_amount(progress);
    // Progress holds at exactly 0.9 while activation is held.
    if (progress >= bl::AsyncLoad::kBuiltProgress) {
      if (bar) bar->set_fill_amount(1);
      async->set_allow_scene_activation(true);
    }
    co_await bl::next_frame();
    // The menu and its widgets may be gone once the level scene is in.
    menu = MainMenuUIManager::Instance();
    bar = menu ? menu->loadingBar.get() : nullptr;
  }
  // A failed load also ends the loop, so the error is looked at only once the request is done.
  if (!async->error().empty()) load_failed(async->error());
}

// The reason goes only to the log; the player sees kLoadFailed. It is logged before async is
// reset, since `why` may refer to text that the request owns.
void LevelSelectionManager::load_failed(const std::string& why) {
  bl::log::error("LevelSelectionManager: cannot load the level: {}", why);
  // A later press asks afresh instead of reusing the failed request.
  check = false;
  async.reset();
  if (MainMenuUIManager* menu = MainMenuUIManager::Instance()) {
    bl::set_shown(menu->loadingPenal, false);
    bl::set_shown(menu->levelSelectionPenal, true);
    if (bl::Image* bar = menu->loadingBar.get()) bar->set_fill_amount(0);
  }
  if (bl::Text* text = loadFailedText.get()) text->text = kLoadFailed;
}

}  // namespace busline
