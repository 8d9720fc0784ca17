/*
 * Builds small object trees by hand, gives them to a real world with `adopt`, and steps it so that
 * the components find their parts before anything is checked. Tests then drive the level through
 * the same entries the game has (input, buttons, `fail_level`, the clock) and read the result from
 * public fields, texts and the time scale. The store, services and world belong to one test each,
 * while type registration is shared by the suite. The scene data test needs no world: it only
 * loads text and compares the error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/register_types.h"
#include "level/bus_function.h"
#include "level/game_play_controller.h"
#include "level/game_play_ui_manager.h"
#include "level/hands.h"
#include "level/level_end.h"
#include "level/level_state.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/service_scope.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/rigid_body.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/progress.h"

using namespace busline;

namespace {

class LevelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    busline::register_all_types();
    bl::log::set_echo(false);
  }
  // Members are destroyed in reverse order, so the store, declared first, outlives the services
  // that progress is attached through and the world whose components use them.
  LevelTest() : store(bl::Store::open_in_memory()) {
    progress::attach(services, store);
    busline::install_systems(world);
  }
  bl::Store store;
  bl::ServiceScope services;
  bl::World world;
};

// A driven bus with a driver whose hands hold a steering wheel.
TEST_F(LevelTest, DriverTurnsTheWheelWithTheSteeringAndKeepsTheHandsOnTheGrips) {
  auto vehicles = std::make_unique<bl::Object>("vehicles");
  bl::Object& bus = vehicles->create_child("Bus1");
  bus.set_active(false);
  bus.add_component<bl::RigidBody>().mass = 6000;
  bus.add_component<bl::VehicleController>();
  bl::Object& driver = bus.create_child("Driver");
  driver.add_component<bl::Animator>();
  hands& h = driver.add_component<hands>();
  bl::Object& wheel = driver.create_child("Wheel");
  bl::Object& left = wheel.create_child("LeftGrip");
  left.transform().set_local_position({-0.2f, 0, 0});
  bl::Object& right = wheel.create_child("RightGrip");
  right.transform().set_local_position({0.2f, 0, 0});
  bl::Object& elbow = driver.create_child("Elbow");
  elbow.transform().set_local_position({0.3f, 0.1f, 0});
  h.steeringWheel = wheel.handle();
  h.leftIkTarget = left.handle();
  h.rightIkTarget = right.handle();
  h.hintLeft = elbow.handle();
  h.hintRight = elbow.handle();
  auto manager = std::make_unique<bl::Object>("GameManager");
  // The handle is taken before `std::move`, which leaves `vehicles` null. The references to the
  // bus, wheel and grips stay usable afterwards because adopting passes on ownership of the tree,
  // not a copy of it.
  manager->add_component<GamePlayController>().vehicles = vehicles->handle();
  world.adopt(std::move(vehicles));
  world.adopt(std::move(manager));
  world.step();

  struct Case {
    float input;
    float wheel_yaw;
    float steerangle;
  };
  // The wheel turns 100 degrees at full steering: 0.05 gives 5, and -1 gives -100, which reads
  // back as 260 because Euler angles come out from 0 to 360. `steerangle` is not in proportion to
  // the input. The rows run in order on one world, so anything carried over from an earlier step
  // would show in a later row.
  for (Case c : {Case{0, 0, 0}, Case{1, 100, 30}, Case{-1, 260, 0}, Case{0.05f, 5, 18}}) {
    world.input().set_drive({0, c.input, 0});
    world.step();
    SCOPED_TRACE(c.input);
    EXPECT_FLOAT_EQ(h.steering_input(), c.input);
    EXPECT_NEAR(wheel.transform().local_euler_angles().y, c.wheel_yaw, 1e-3);
    EXPECT_FLOAT_EQ(h.steerangle, c.steerangle);
    EXPECT_EQ(h.rightHandAngle, 0);
    EXPECT_EQ(h.leftHandAngle, 0);
    // Both grips stay at their rest poses, and so follow the rim.
    EXPECT_NEAR(left.transform().local_position().x, -0.2f, 1e-6);
    // These are positions local to the wheel, which turning it must not change. A grip that moved
    // here would slide along the rim instead of going round with it.
    EXPECT_NEAR(right.transform().local_position().x, 0.2f, 1e-6);
    bl::Animator& anim = *driver.get_component<bl::Animator>();
    EXPECT_FALSE(anim.GetBool("rightOpen"));
    EXPECT_FALSE(anim.GetBool("leftOpen"));
    const auto& goal = anim.ik_goal(bl::AvatarIKGoal::RightHand);
    EXPECT_EQ(goal.position_weight, 1);
    EXPECT_EQ(goal.rotation_weight, 1);
    // The hand's goal is in world space, so it has to follow the grip as the wheel turns. At a yaw
    // of 100 the right grip's offset of 0.2 along x becomes about -0.035, with the rest of its
    // length along z; a goal left at the rest pose would miss by far more than the tolerance.
    bl::Vec3 p = right.transform().position();
    EXPECT_NEAR(goal.position.x, p.x, 1e-5);
    EXPECT_NEAR(goal.position.z, p.z, 1e-5);
    EXPECT_EQ(anim.ik_hint(bl::AvatarIKHint::LeftElbow).position_weight, 1);
  }
}

// Counts the level's data gives: a negative one loaded silently.
TEST_F(LevelTest, DataRefusesNegativeCounts) {
  // Each pair is a component's JSON and the error expected after its pointer; an empty error means
  // the load must succeed. The last row sets the boundary: 0 is a valid count, -1 is not.
  const std::pair<const char*, const char*> cases[] = {
      {R"({ "type": "ParkingController", "fields": { "totalParkingPoints": -1 } })",
       "/fields/totalParkingPoints: expected an integer, 0 or more, found -1"},
      {R"({ "type": "ParkingController", "fields": { "totalpassangerInBus": -3 } })",
       "/fields/totalpassangerInBus: expected an integer, 0 or more, found -3"},
      {R"({ "type": "BusFunction", "fields": { "totalwaupoints": -2 } })",
       "/fields/totalwaupoints: expected an integer, 0 or more, found -2"},
      {R"({ "type": "VehicleManager", "fields": { "totalVehicles": -6 } })",
       "/fields/totalVehicles: expected an integer, 0 or more, found -6"},
      {R"({ "type": "ParkingController", "fields": { "totalParkingPoints": 0 } })", ""},
  };
  for (const auto& [component, error] : cases) {
    // The component is wrapped in a whole scene, so the loader reports it from the root:
    // `/objects/0/components/0` followed by the field, such as `/fields/totalVehicles`.
    bl::Result<bl::SceneRoots> b = bl::load_scene_text(
        std::string(R"({ "objects": [ { "name": "Stops", "components": [ )") + component + " ] } ] }",
        "level.json");
    EXPECT_EQ(b.ok() ? "" : b.error().message(),
              *error ? std::string("level.json: /objects/0/components/0") + error : "")
        << component;
  }
}

TEST_F(LevelTest, BusCollectsItsSeatPathsAndDoor) {
  // The bus is given no count, waypoints or door. All three have to come from its children in the
  // first step.
  auto bus = std::make_unique<bl::Object>("Bus4");
  bl::Object& seats = bus->create_child("Seats");
  for (int i = 0; i < 4; ++i)
    seats.create_child("Seat" + std::to_string(i)).add_component<bl::PathContainer>();
  bus->create_child("door");
  BusFunction& f = bus->add_component<BusFunction>();
  world.adopt(std::move(bus));
  world.step();
  EXPECT_EQ(f.totalwaupoints, 4);
  // Stops the test if the size is wrong, since the next line indexes the third entry. That entry
  // must be the third seat: the order of the paths follows the order of the children.
  ASSERT_EQ(f.waypoints.size(), 4u);
  EXPECT_EQ(&f.waypoints[2]->object(), &seats.child(2));
  ASSERT_TRUE(f.door);
  EXPECT_EQ(f.door->name(), "door");
}

TEST_F(LevelTest, ALevelEndsOnce) {
  auto canvas = std::make_unique<bl::Object>("Canvas");
  bl::Object& failed = canvas->create_child("Failed");
  failed.set_active(false);
  bl::Text& reason = failed.create_child("Reason").add_component<bl::Text>();
  canvas->add_component<LevelState>();
  GamePlayUIManager& ui = canvas->add_component<GamePlayUIManager>();
  ui.gameFailedPenal = failed.handle();
  ui.gameFailedText = reason.handle_as<bl::Text>();
  world.adopt(std::move(canvas));
  world.step();
  EXPECT_FALSE(level_over());
  fail_level("Level Failed ! you fall in water");
  // The second failure must leave the first one's reason on the panel, so a bus that hits two
  // things in a row reports what really ended the level.
  fail_level("Level Failed ! you hit the Civilians");
  EXPECT_TRUE(level_over());
  EXPECT_EQ(reason.text, "Level Failed ! you fall in water");
  EXPECT_EQ(world.clock().time_scale(), 0);
  // A held speed-up button let go behind the panel does not start the clock again.
  ui.pointerUpNormalSpeed();
  // Resume is the other control that could start the clock, and a failed level has to ignore it as
  // well.
  ui.onClickResumeBtn();
  EXPECT_EQ(world.clock().time_scale(), 0);
}

// The clock's text is built when the time shown changes, and a text put there by anything else is
// written over at the next frame as before.
TEST_F(LevelTest, TheTimerShowsTheClockEveryFrame) {
  auto level = std::make_unique<bl::Object>("Level");
  bl::Object& vehicles = level->create_child("vehicles");
  vehicles.create_child("Bus1").set_active(false);
  bl::Text& timer = level->create_child("Timer").add_component<bl::Text>();
  GamePlayUIManager& ui = level->add_component<GamePlayUIManager>();
  ui.timerText = timer.handle_as<bl::Text>();
  level->add_component<LevelState>();
  GamePlayController& controller = level->add_component<GamePlayController>();
  controller.vehicles = vehicles.handle();
  world.adopt(std::move(level));
  world.step();
  EXPECT_EQ(timer.text, "3 : 0");  // level 1: three minutes
  struct Step {
    int frames;
    const char* overwrite;  // put into the text before the frames, or nullptr
    const char* shown;
  };
  // At 60 frames a second these texts fit a time rounded to the nearest second: about 62 frames
  // in, 180 - 1.03 = 178.97 shows as "2 : 59". The seconds have no leading zero. The row with ""
  // blanks the text while the shown time stays the same, so a text written only on a change of
  // time would stay blank and fail.
  const Step steps[] = {
      {1, "tampered", "3 : 0"}, {60, nullptr, "2 : 59"}, {1, "", "2 : 59"}, {119, nullptr, "2 : 57"}};
  for (const Step& st : steps) {
    // A null pointer leaves the text alone; an empty string is a real overwrite.
    if (st.overwrite) timer.text = st.overwrite;
    world.step_frames(st.frames);
    EXPECT_EQ(timer.text, st.shown);
  }
  // Jumping the remaining time shows that the text follows the controller's value and not a count
  // of its own: 61.4 less one frame rounds to 61, one minute and one second.
  controller.timeRemaining = 61.4f;
  world.step();
  EXPECT_EQ(timer.text, "1 : 1");
}

}  // namespace
