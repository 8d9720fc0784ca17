// The on-screen drive controls of the level's HUD, worked by made-up pointer events in each control mode:
// the controls come from GamePlay.json itself, so the names and sprites are the ones the game shows.

#include "render/touch_drive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/flicks.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/type_registry.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_types.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_measure.h"
#include "platform/vehicle/vehicle_types.h"

namespace bl::render {
namespace {

constexpr float kW = 1280, kH = 720;

class TouchDriveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    register_ui_types(type_registry());
    register_vehicle_types(type_registry());
  }

  void SetUp() override {
    log::set_echo(false);
    set_mobile_control_mode(kButtonsMode);
    // The HUD's on-screen controls, shown, on a canvas of their own.
    std::ifstream in(BUSLINE_ASSETS_DIR "/scenes/GamePlay.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    nlohmann::json controls;
    for (const auto& root : scene["objects"])
      if (root["name"] == "Canvas")
        for (const auto& child : root["children"])
          if (child["name"] == "BtnContainer") controls = child;
    ASSERT_FALSE(controls.is_null());
    controls["active"] = true;
    for (auto& c : controls["components"])
      if (c["type"] == "VehicleControls") c["fields"].erase("onModeChosen");  // the game's, not ours
    nlohmann::json hud = {
        {"objects",
         {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {controls}}}}}};
    Result<SceneRoots> build = load_scene_text(hud.dump(), "hud.json");
    ASSERT_TRUE(build.ok()) << build.error().message();
    canvas = &world.adopt(std::move(build.value().front()));
    world.step();
  }
  void TearDown() override { set_mobile_control_mode(kButtonsMode); }

  void choose(int mode) {
    world.find_component<VehicleControls>()->SetMobileController(mode);
    world.step();
  }
  // The middle of a shown control's box, in screen pixels, and its radius.
  struct Spot {
    float x, y, r;
  };
  Spot spot(const char* path) {
    Object* o = world.find(path);
    EXPECT_NE(o, nullptr) << path;
    for (const DrawEntry& e : draw_list(world, kW, kH))
      if (e.object == o) {
        Rect r = e.screen_rect();
        return {r.center_x(), r.center_y(), std::min(r.w, r.h) / 2};
      }
    ADD_FAILURE() << path << " is not shown";
    return {0, 0, 1};
  }
  bool press(PointerId id, Spot s, float dx = 0, float dy = 0) {
    return touch.press(world, id, s.x + dx, s.y + dy, kW, kH);
  }
  Input::Drive drive(float dt = 1.0f / 60) {
    mix.apply(world.input(), keys, touch.update(world, dt, kW, kH));
    return world.input().drive();
  }

  World world;
  Object* canvas = nullptr;
  TouchDrive touch;
  DriveMix mix;
  Input::Drive keys;
};

TEST_F(TouchDriveTest, PedalsAndArrowsHoldWhilePressedWithSeveralFingers) {
  EXPECT_TRUE(press(1, spot("Canvas/BtnContainer/Pedals/Accelerate")));
  EXPECT_TRUE(press(2, spot("Canvas/BtnContainer/Pedals/Left")));
  Input::Drive d = drive();
  EXPECT_FLOAT_EQ(d.throttle, 1);
  EXPECT_FLOAT_EQ(d.steer, -1);
  // A finger that slides off keeps its pedal until it lifts.
  touch.move(1, 5, 5);
  EXPECT_FLOAT_EQ(drive().throttle, 1);
  EXPECT_TRUE(touch.release(2));
  EXPECT_FLOAT_EQ(drive().steer, 0);
  // The brake pedal reverses on its own, and with the accelerator held it brakes.
  EXPECT_TRUE(touch.release(1));
  EXPECT_TRUE(press(kMousePointer, spot("Canvas/BtnContainer/Pedals/Brake")));
  EXPECT_FLOAT_EQ(drive().throttle, -1);
  EXPECT_TRUE(press(3, spot("Canvas/BtnContainer/Pedals/Accelerate")));
  d = drive();
  EXPECT_FLOAT_EQ(d.throttle, 0);
  EXPECT_FLOAT_EQ(d.brake, 1);
  touch.release(3);
  touch.release(kMousePointer);
  d = drive();
  EXPECT_FLOAT_EQ(d.throttle, 0);
  EXPECT_FLOAT_EQ(d.brake, 0);
  // Off the controls the press is the widgets'.
  EXPECT_FALSE(touch.press(world, 4, kW / 2, kH / 2, kW, kH));
}

TEST_F(TouchDriveTest, TiltSteersByTheSensorElseByThePointerAcrossTheScreen) {
  choose(kTiltMode);
  touch.move(kMousePointer, kW * 0.95f, kH / 2);
  EXPECT_FLOAT_EQ(drive().steer, 1);
  touch.move(kMousePointer, kW * 0.5f, kH / 2);
  EXPECT_FLOAT_EQ(drive().steer, 0);
  touch.move(kMousePointer, kW * 0.3f, kH / 2);
  const float left = drive().steer;
  EXPECT_LT(left, -0.3f);
  EXPECT_GT(left, -0.8f);
  // The mouse on the accelerator: it drives, and the bus keeps the tilt it had instead of swinging right.
  EXPECT_TRUE(press(kMousePointer, spot("Canvas/BtnContainer/Tilt/Accelerate")));
  Input::Drive d = drive();
  EXPECT_FLOAT_EQ(d.throttle, 1);
  EXPECT_FLOAT_EQ(d.steer, left);
  touch.release(kMousePointer);
  // A motion sensor, where there is one, tilts instead of the pointer.
  touch.set_sensor_tilt(0.4f);
  EXPECT_FLOAT_EQ(drive().steer, 0.4f);
  // In another mode nothing tilts.
  touch.set_sensor_tilt(std::nullopt);
  choose(kButtonsMode);
  touch.move(kMousePointer, kW * 0.95f, kH / 2);
  EXPECT_FLOAT_EQ(drive().steer, 0);
}

TEST_F(TouchDriveTest, TheWheelTurnsWithThePointerAndSpringsBackWhenLetGo) {
  choose(kSteeringWheelMode);
  const Spot wheel = spot("Canvas/BtnContainer/Wheel/SteeringWheel");
  // Grabbed at the top and dragged a quarter turn clockwise.
  EXPECT_TRUE(press(kMousePointer, wheel, 0, -wheel.r * 0.8f));
  touch.move(kMousePointer, wheel.x + wheel.r * 0.57f, wheel.y - wheel.r * 0.57f);
  touch.move(kMousePointer, wheel.x + wheel.r * 0.8f, wheel.y);
  EXPECT_NEAR(drive().steer, 90 / kWheelLockDegrees, 1e-3);
  EXPECT_NEAR(touch.wheel_degrees(), 90, 1e-3);
  // On round past the lock it stops there.
  touch.move(kMousePointer, wheel.x, wheel.y + wheel.r * 0.8f);
  touch.move(kMousePointer, wheel.x - wheel.r * 0.8f, wheel.y);
  EXPECT_FLOAT_EQ(drive().steer, 1);
  // Let go, it eases back over a few frames rather than snapping.
  touch.release(kMousePointer);
  const float part = drive(0.05f).steer;
  EXPECT_GT(part, 0.1f);
  EXPECT_LT(part, 1);
  EXPECT_FLOAT_EQ(drive(0.5f).steer, 0);
  // The accelerator beside it still works.
  EXPECT_TRUE(press(5, spot("Canvas/BtnContainer/Wheel/Accelerate")));
  EXPECT_FLOAT_EQ(drive().throttle, 1);
}

TEST_F(TouchDriveTest, TheJoystickSteersAcrossAndDrivesUpAndDown) {
  choose(kJoystickMode);
  const Spot stick = spot("Canvas/BtnContainer/Joystick/Stick");
  EXPECT_TRUE(press(7, stick, 0, -stick.r * 0.95f));
  Input::Drive d = drive();
  EXPECT_GT(d.throttle, 0.9f);
  EXPECT_FLOAT_EQ(d.steer, 0);
  // Dragged beyond the rim to the right: full right, nothing forward.
  touch.move(7, stick.x + stick.r * 3, stick.y);
  d = drive();
  EXPECT_FLOAT_EQ(d.steer, 1);
  EXPECT_FLOAT_EQ(d.throttle, 0);
  touch.move(7, stick.x, stick.y + stick.r * 0.95f);
  EXPECT_LT(drive().throttle, -0.9f);
  touch.release(7);
  d = drive();
  EXPECT_FLOAT_EQ(d.throttle, 0);
  EXPECT_FLOAT_EQ(d.steer, 0);
}

TEST_F(TouchDriveTest, ControlsUnderAPanelOrGoneLetGo) {
  const Spot gas = spot("Canvas/BtnContainer/Pedals/Accelerate");
  EXPECT_TRUE(press(1, gas));
  EXPECT_FLOAT_EQ(drive().throttle, 1);
  // Another mode hides the pedals: the finger no longer drives.
  choose(kJoystickMode);
  EXPECT_FLOAT_EQ(drive().throttle, 0);
  choose(kButtonsMode);
  // A full-screen panel over the HUD (a pause) takes the press itself.
  Object& pause = world.create_object("PausePenal", canvas);
  pause.add_component<Panel>();
  EXPECT_FALSE(press(2, gas));
}

// A pedal pressed on its heel is a light throttle, and sliding up it is the full pedal; through the
// player's bus, the mix creeps on it and the brake pedal brakes a forward roll before it reverses.
TEST_F(TouchDriveTest, APedalsHeelCreepsAndTheBrakePedalStopsARollBeforeReversing) {
  const Spot gas = spot("Canvas/BtnContainer/Pedals/Accelerate");
  Rect box;
  for (const DrawEntry& e : draw_list(world, kW, kH))
    if (e.object == world.find("Canvas/BtnContainer/Pedals/Accelerate")) box = e.screen_rect();
  const float heel = box.y + box.h * (1 - kPedalHeel / 2);
  EXPECT_TRUE(touch.press(world, 1, gas.x, heel, kW, kH));
  EXPECT_FLOAT_EQ(drive().throttle, kCreepThrottle);
  touch.move(1, gas.x, box.y + box.h * 0.2f);
  EXPECT_FLOAT_EQ(drive().throttle, 1);
  touch.release(1);
  drive();

  install_physics(world);
  Object& bus = make_default_bus(world);
  bus.set_tag("Player");
  world.step(kFixedStepFlicks);
  bus.get_component<RigidBody>()->set_velocity({0, 0, 2});
  auto mixed = [&] {
    mix.apply(world, keys, touch.update(world, 1.0f / 60, kW, kH), 1.0f / 60);
    return world.input().drive();
  };
  EXPECT_TRUE(press(2, spot("Canvas/BtnContainer/Pedals/Brake")));
  const Input::Drive braking = mixed();
  EXPECT_FLOAT_EQ(braking.throttle, 0);
  EXPECT_FLOAT_EQ(braking.brake, 1);
  touch.release(2);
  // From a stand, the heel creeps: less than the light throttle it asked for once the bus is rolling.
  bus.get_component<RigidBody>()->set_velocity({0, 0, 0});
  EXPECT_TRUE(touch.press(world, 3, gas.x, heel, kW, kH));
  const Input::Drive creeping = mixed();
  EXPECT_GT(creeping.throttle, 0);
  EXPECT_LE(creeping.throttle, 1);
  EXPECT_FLOAT_EQ(creeping.brake, 0);
}

TEST_F(TouchDriveTest, TheKeysAndTheScreenMixAndLeaveOthersTheirDrive) {
  keys.steer = 1;
  EXPECT_TRUE(press(1, spot("Canvas/BtnContainer/Pedals/Accelerate")));
  Input::Drive d = drive();
  EXPECT_FLOAT_EQ(d.throttle, 1);
  EXPECT_FLOAT_EQ(d.steer, 1);
  // The left arrow against the right key: a tie goes to the key.
  EXPECT_TRUE(press(2, spot("Canvas/BtnContainer/Pedals/Left")));
  EXPECT_FLOAT_EQ(drive().steer, 1);
  touch.release(1);
  touch.release(2);
  keys = {};
  drive();
  // Nothing changes: what someone else set (a script, the autopilot) stays.
  world.input().set_drive({0.5f, -0.25f, 0});
  d = drive();
  EXPECT_FLOAT_EQ(d.throttle, 0.5f);
  EXPECT_FLOAT_EQ(d.steer, -0.25f);
}

}  // namespace
}  // namespace bl::render
