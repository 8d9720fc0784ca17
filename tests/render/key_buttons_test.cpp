// Keys for the buttons on the screen, on the level's own HUD: which button each key's action holds in
// each state of the screen, the keys' defaults and labels, and which drive controls light up.

#include "render/key_buttons.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "render/bindings.h"

namespace bl::render {
namespace {

class LevelKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    busline::register_all_types();
    Result<SceneRoots> build = load_scene_file(BUSLINE_ASSETS_DIR "/scenes/GamePlay.json");
    ASSERT_TRUE(build.ok()) << build.error().message();
    for (auto& root : build.value())
      if (root->get_component<Canvas>()) canvas_ = &world_.adopt(std::move(root));
    ASSERT_TRUE(canvas_);
  }
  // Shows exactly these of the HUD's switchable parts.
  void show(std::initializer_list<const char*> shown) {
    for (const char* part : {"ObjectivePenal", "DoorBtn", "SpeedUpBtn", "BtnContainer", "SteeringPenal",
                             "PausePenal", "GameFailedPenal", "GameCompletePenal"}) {
      bool on = false;
      for (const char* s : shown) on = on || std::string(s) == part;
      canvas_->find_child(part)->set_active(on);
    }
  }
  std::string held_by(const char* action) {
    const Object* o = shortcut_button(world_, action, 1280, 720);
    return o ? o->path() : "nothing";
  }
  World world_;
  Object* canvas_ = nullptr;
};

TEST_F(LevelKeys, EachKeyHoldsTheButtonItNamesOnlyWhileThatButtonCanBePressed) {
  struct Case {
    std::initializer_list<const char*> shown;
    const char *door, *speed_up, *mode, *confirm, *horn;
  };
  const Case cases[] = {
      // The objective covers the HUD: only its OK answers, to Enter.
      {{"ObjectivePenal", "BtnContainer"},
       "nothing",
       "nothing",
       "nothing",
       "Canvas/ObjectivePenal/Ok",
       "nothing"},
      // Driving: the mode and the horn; the door and speed-up once a stop is ready.
      {{"BtnContainer"}, "nothing", "nothing", "Canvas/SteeringOption", "nothing", "Canvas/Horn"},
      {{"BtnContainer", "DoorBtn", "SpeedUpBtn"},
       "Canvas/DoorBtn",
       "Canvas/SpeedUpBtn",
       "Canvas/SteeringOption",
       "nothing",
       "Canvas/Horn"},
      // The steering panel: the same key closes it.
      {{"BtnContainer", "SteeringPenal", "DoorBtn"},
       "nothing",
       "nothing",
       "Canvas/SteeringPenal/Close",
       "nothing",
       "nothing"},
      {{"BtnContainer", "PausePenal", "DoorBtn"},
       "nothing",
       "nothing",
       "nothing",
       "Canvas/PausePenal/Resume",
       "nothing"},
      {{"GameFailedPenal"}, "nothing", "nothing", "nothing", "Canvas/GameFailedPenal/Restart", "nothing"},
      {{"GameCompletePenal"},
       "nothing",
       "nothing",
       "nothing",
       "Canvas/GameCompletePenal/NextLevel",
       "nothing"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    show(c.shown);
    EXPECT_EQ(held_by("door"), c.door);
    EXPECT_EQ(held_by("speed_up"), c.speed_up);
    EXPECT_EQ(held_by("mode"), c.mode);
    EXPECT_EQ(held_by("confirm"), c.confirm);
    EXPECT_EQ(held_by("horn"), c.horn);
  }
  // A button that may not be worked is not worked by its key either.
  show({"BtnContainer", "DoorBtn"});
  canvas_->find_child("DoorBtn")->get_component<Button>()->interactable = false;
  EXPECT_EQ(held_by("door"), "nothing");
}

TEST(Keys, TheButtonsKeysHaveDefaultsShortLabelsAndAreListedForHelp) {
  const Bindings b = Bindings::defaults();
  const std::pair<const char*, SDL_Scancode> keys[] = {{"door", SDL_SCANCODE_E},
                                                       {"speed_up", SDL_SCANCODE_LSHIFT},
                                                       {"mode", SDL_SCANCODE_M},
                                                       {"confirm", SDL_SCANCODE_RETURN}};
  for (const auto& [action, code] : keys) EXPECT_TRUE(b.has(action, code)) << action;
  EXPECT_EQ(key_label(SDL_SCANCODE_LSHIFT), "Shift");
  EXPECT_EQ(key_label(SDL_SCANCODE_RETURN), "Enter");
  EXPECT_EQ(key_label(SDL_SCANCODE_KP_ENTER), "Enter");
  EXPECT_EQ(key_label(SDL_SCANCODE_E), "E");
  // Every action with a key is on a line of its own in --help, with its keys.
  const std::string help = default_keys_text();
  for (const std::string& action : binding_actions())
    EXPECT_NE(help.find("  " + action + " "), std::string::npos) << action;
  EXPECT_NE(help.find("door          E   "), std::string::npos) << help;
  EXPECT_NE(help.find("Left Shift, Right Shift"), std::string::npos) << help;
}

TEST(Keys, TheDriveControlsLightUpForTheDriveTheBusIsGiven) {
  struct Case {
    Input::Drive drive;
    bool gas, brake, left, right;
  };
  const Case cases[] = {
      {{0, 0, 0}, false, false, false, false},
      {{1, 0, 0}, true, false, false, false},
      {{-1, 0, 0}, false, true, false, false},  // braking, then reversing
      {{0, 0, 1}, false, true, false, false},
      {{0.5f, -1, 0}, true, false, true, false},
      {{0, 0.6f, 0}, false, false, false, true},
      {{0.02f, 0.02f, 0.02f}, false, false, false, false},  // a resting finger on a stick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.drive.throttle) + " " + std::to_string(c.drive.steer) + " " +
                 std::to_string(c.drive.brake));
    EXPECT_EQ(drive_lights(DriveControl::Accelerate, c.drive), c.gas);
    EXPECT_EQ(drive_lights(DriveControl::Brake, c.drive), c.brake);
    EXPECT_EQ(drive_lights(DriveControl::Left, c.drive), c.left);
    EXPECT_EQ(drive_lights(DriveControl::Right, c.drive), c.right);
    EXPECT_FALSE(drive_lights(DriveControl::Stick, c.drive));
  }
}

}  // namespace
}  // namespace bl::render
