#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "level/game_play_ui_manager.h"
#include "level/level_end.h"
#include "level/level_state.h"
#include "platform/core/log.h"
#include "platform/core/service_scope.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "progress/progress.h"
#include "stops/parking_controller.h"

using namespace busline;

namespace {

// What reaches the level's state: the player's controls, the stops, the end of the level, ads.
enum class Ev {
  Ok,
  Pause,
  Resume,
  Back,
  Steering,
  ModeChosen,
  SpeedDown,
  SpeedUp,
  StopDone,
  Fail,
  Complete,
  AdUp,
  AdDown,
  Unfocus,
  Focus,
  Home,
  Restart
};

const char* name(Ev e) {
  static const char* names[] = {"Ok",        "Pause",   "Resume",   "Back", "Steering", "ModeChosen",
                                "SpeedDown", "SpeedUp", "StopDone", "Fail", "Complete", "AdUp",
                                "AdDown",    "Unfocus", "Focus",    "Home", "Restart"};
  return names[static_cast<int>(e)];
}

void send(LevelState& s, Ev e) {
  switch (e) {
    case Ev::Ok:
      s.objective_done();
      break;
    case Ev::Pause:
      s.pause();
      break;
    case Ev::Resume:
      s.resume();
      break;
    case Ev::Back:
      s.back_key();
      break;
    case Ev::Steering:
      s.open_steering();
      break;
    case Ev::ModeChosen:
      s.steering_chosen();
      break;
    case Ev::SpeedDown:
      s.speed_up_pressed();
      break;
    case Ev::SpeedUp:
      s.speed_up_released();
      break;
    case Ev::StopDone:
      s.stop_done();
      break;
    case Ev::Fail:
      s.fail();
      break;
    case Ev::Complete:
      s.complete();
      break;
    case Ev::AdUp:
      s.set_hold(kHoldFullScreenAd, true);
      break;
    case Ev::AdDown:
      s.set_hold(kHoldFullScreenAd, false);
      break;
    case Ev::Unfocus:
      s.set_hold(kHoldUnfocused, true);
      break;
    case Ev::Focus:
      s.set_hold(kHoldUnfocused, false);
      break;
    case Ev::Home:
      s.leave(false);
      break;
    case Ev::Restart:
      s.leave(true);
      break;
  }
}

class LevelStateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    busline::register_all_types();
    bl::log::set_echo(false);
  }
  LevelStateTest() : store(bl::Store::open_in_memory()) { progress::attach(services, store); }

  // A level scene as it loads: the objective panel up, the clock running.
  LevelState& load_level() {
    auto canvas = std::make_unique<bl::Object>("Canvas");
    bl::Object& objective = canvas->create_child("Objective");
    bl::Object& failed = canvas->create_child("Failed");
    failed.set_active(false);
    bl::Object& pause = canvas->create_child("Pause");
    pause.set_active(false);
    reason = &failed.create_child("Reason").add_component<bl::Text>();
    LevelState& state = canvas->add_component<LevelState>();
    ui = &canvas->add_component<GamePlayUIManager>();
    ui->objectivePenal = objective.handle();
    ui->gameFailedPenal = failed.handle();
    ui->gameFailedText = reason->handle_as<bl::Text>();
    ui->pausePenal = pause.handle();
    stops = &canvas->create_child("Stops").add_component<ParkingController>();
    world->clock().set_time_scale(0);  // as a paused level left it before a restart
    world->adopt(std::move(canvas));
    world->step();
    return state;
  }

  bl::Store store;
  bl::ServiceScope services;
  std::unique_ptr<bl::World> world = std::make_unique<bl::World>();
  GamePlayUIManager* ui = nullptr;
  ParkingController* stops = nullptr;
  bl::Text* reason = nullptr;
};

// Every transition of the level's state, as a path from the level's start and the state and time scale
// it ends in. The time scale is what the clock shows, so each case also checks that the state is the one
// writer: nothing else in the level sets it.
TEST_F(LevelStateTest, TransitionsAndTheTimeScaleOfEach) {
  using P = LevelPhase;
  struct Case {
    std::vector<Ev> path;
    P phase;
    float scale;
  };
  const Case cases[] = {
      // The objective panel: the clock runs behind it, the back key does nothing.
      {{}, P::Objective, 1},
      {{Ev::Back}, P::Objective, 1},
      {{Ev::Ok}, P::Playing, 1},
      {{Ev::Pause}, P::Paused, 0},
      {{Ev::Pause, Ev::Resume}, P::Objective, 1},
      // Pause and the back key.
      {{Ev::Ok, Ev::Back}, P::Paused, 0},
      {{Ev::Ok, Ev::Back, Ev::Back}, P::Playing, 1},
      {{Ev::Ok, Ev::Pause, Ev::Resume}, P::Playing, 1},
      {{Ev::Ok, Ev::Resume}, P::Playing, 1},
      // The steering panel; the back key pauses over it and resuming runs the game with it still open.
      {{Ev::Ok, Ev::Steering}, P::ChoosingSteering, 0},
      {{Ev::Ok, Ev::Steering, Ev::ModeChosen}, P::Playing, 1},
      {{Ev::Ok, Ev::Steering, Ev::Back}, P::Paused, 0},
      {{Ev::Ok, Ev::Steering, Ev::Back, Ev::Resume}, P::Playing, 1},
      {{Ev::Ok, Ev::Steering, Ev::Back, Ev::ModeChosen}, P::Paused, 0},
      // Speed-up: 2 while held, and a release behind a panel that froze the game leaves it frozen.
      {{Ev::Ok, Ev::SpeedDown}, P::Playing, 2},
      {{Ev::Ok, Ev::SpeedDown, Ev::SpeedUp}, P::Playing, 1},
      {{Ev::Ok, Ev::SpeedDown, Ev::Pause}, P::Paused, 0},
      {{Ev::Ok, Ev::SpeedDown, Ev::Pause, Ev::SpeedUp}, P::Paused, 0},
      {{Ev::Ok, Ev::SpeedDown, Ev::Pause, Ev::SpeedUp, Ev::Resume}, P::Playing, 1},
      {{Ev::Ok, Ev::SpeedDown, Ev::Steering, Ev::SpeedUp}, P::ChoosingSteering, 0},
      {{Ev::Ok, Ev::Pause, Ev::SpeedDown}, P::Paused, 0},
      {{Ev::Ok, Ev::SpeedDown, Ev::StopDone}, P::Playing, 1},
      {{Ev::Ok, Ev::SpeedDown, Ev::Fail, Ev::SpeedUp}, P::Failed, 0},
      // A failed level stays frozen whatever else arrives, a stop that ends in the same frame included.
      {{Ev::Ok, Ev::Fail}, P::Failed, 0},
      {{Ev::Ok, Ev::Fail, Ev::StopDone}, P::Failed, 0},
      {{Ev::Ok, Ev::Fail, Ev::Resume, Ev::Back, Ev::Pause, Ev::SpeedDown, Ev::ModeChosen}, P::Failed, 0},
      {{Ev::Ok, Ev::Fail, Ev::Complete}, P::Failed, 0},
      // A completed level runs at 1 and ends once.
      {{Ev::Ok, Ev::StopDone, Ev::Complete}, P::Completed, 1},
      {{Ev::Ok, Ev::Complete, Ev::Fail}, P::Completed, 1},
      {{Ev::Ok, Ev::Complete, Ev::Pause, Ev::Back}, P::Completed, 1},
      // Holds from outside stop game time in any state, and the level goes on as it was.
      {{Ev::AdUp}, P::Objective, 0},
      {{Ev::AdUp, Ev::AdDown}, P::Objective, 1},
      {{Ev::Ok, Ev::AdUp, Ev::Back, Ev::Pause}, P::Playing, 0},
      {{Ev::Ok, Ev::AdUp, Ev::Back, Ev::Pause, Ev::AdDown}, P::Playing, 1},
      {{Ev::Ok, Ev::SpeedDown, Ev::AdUp}, P::Playing, 0},
      {{Ev::Ok, Ev::SpeedDown, Ev::AdUp, Ev::AdDown}, P::Playing, 2},
      {{Ev::Ok, Ev::Pause, Ev::AdUp, Ev::AdDown}, P::Paused, 0},
      {{Ev::Ok, Ev::Complete, Ev::AdUp}, P::Completed, 0},
      {{Ev::Ok, Ev::Complete, Ev::AdUp, Ev::AdDown}, P::Completed, 1},
      {{Ev::Ok, Ev::Unfocus, Ev::AdUp, Ev::AdDown}, P::Playing, 0},
      {{Ev::Ok, Ev::Unfocus, Ev::AdUp, Ev::AdDown, Ev::Focus}, P::Playing, 1},
      // Leaving: restart and next level run the clock for the load, home leaves it as it is.
      {{Ev::Ok, Ev::Fail, Ev::Restart}, P::Left, 1},
      {{Ev::Ok, Ev::Pause, Ev::Home}, P::Left, 0},
      {{Ev::Ok, Ev::Pause, Ev::Home, Ev::AdUp, Ev::AdDown}, P::Left, 0},
  };
  for (const Case& c : cases) {
    std::string trace = "after";
    for (Ev e : c.path) trace += std::string(" ") + name(e);
    SCOPED_TRACE(trace);
    world = std::make_unique<bl::World>();
    LevelState& s = load_level();
    for (Ev e : c.path) send(s, e);
    EXPECT_EQ(to_string(s.phase()), to_string(c.phase));
    EXPECT_EQ(world->clock().time_scale(), c.scale);
  }
}

// Time up in the frame the last walker of a stop arrives: the failure stays frozen, whichever of the two
// comes first, and the level does not turn into a completed one either.
TEST_F(LevelStateTest, AStopThatEndsInTheFrameTheLevelFailsLeavesTheFailureFrozen) {
  for (bool fail_first : {true, false}) {
    SCOPED_TRACE(fail_first ? "time up first" : "stop done first");
    world = std::make_unique<bl::World>();
    LevelState& state = load_level();
    state.objective_done();
    stops->doorOpenForPickPassangers = true;
    stops->noOfPickPassangers = 1;
    stops->GameComplete = true;
    if (fail_first) fail_level("Time Elapsed");
    stops->walker_arrived(nullptr);
    if (!fail_first) fail_level("Time Elapsed");
    world->step();
    EXPECT_EQ(world->clock().time_scale(), 0);
    EXPECT_EQ(state.phase(), LevelPhase::Failed);
    EXPECT_EQ(reason->text, "Time Elapsed");
    EXPECT_FALSE(stops->doorOpenForPickPassangers);
  }
}

}  // namespace
