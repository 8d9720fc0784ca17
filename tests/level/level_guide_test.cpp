// The HUD's guidance words, and the completion panel's total.

#include <gtest/gtest.h>

#include "app/register_types.h"
#include "level/game_play_controller.h"
#include "level/game_play_ui_manager.h"
#include "level/level_end.h"
#include "level/level_guide.h"
#include "level/level_state.h"
#include "platform/core/log.h"
#include "platform/core/service_scope.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

using namespace busline;

namespace {

TEST(LevelGuide, TheStopLineSaysWhichStopOfHowManyItsKindAndHowFar) {
  struct Case {
    int index, count;
    bool pick_up;
    float metres;
    bool all_in;
    const char* line;
  };
  // The index counts from 0 and the line from 1, so index 4 of 7 reads "Stop 5 of 7". Metres are
  // rounded to the nearest whole number: 35.2 gives 35, 0.4 gives 0 and 129.5 gives 130. With all
  // wheels in, "hold still" takes the place of the distance, even at 3.2 m.
  const Case cases[] = {
      {0, 3, true, 35.2f, false, "Stop 1 of 3 \u00B7 Pick-up \u00B7 35 m"},
      {2, 3, false, 0.4f, false, "Stop 3 of 3 \u00B7 Drop-off \u00B7 0 m"},
      {4, 7, true, 129.5f, false, "Stop 5 of 7 \u00B7 Pick-up \u00B7 130 m"},
      {0, 3, true, 3.2f, true, "Stop 1 of 3 \u00B7 Pick-up \u00B7 hold still"},
  };
  for (const Case& c : cases) EXPECT_EQ(stop_line(c.index, c.count, c.pick_up, c.metres, c.all_in), c.line);
}

TEST(LevelGuide, InTheZoneTheLineSaysWhatToDoFromTheWheelsItCounts) {
  // Wheels: front left, front right, back left, back right; `ahead` of the zone's middle, metres.
  struct Case {
    bool fl, fr, bl, br;
    float ahead;
    ZoneHint hint;
  };
  // All four wheels in means hold still, whatever the distance. When one whole side is in and the
  // other out, the bus moves towards the side that is in. Otherwise the sign of `ahead` decides
  // between driving on (negative) and backing up (positive), unless the bus is near the middle or
  // the wheels out lie on a diagonal, as in the case at -2, which calls for straightening.
  const Case cases[] = {
      {true, true, true, true, -3, ZoneHint::HoldStill},
      {true, true, false, false, -3, ZoneHint::DriveOn},    // short of the zone
      {true, true, true, false, -1.5f, ZoneHint::DriveOn},  // one back wheel a little short
      {false, false, true, true, 4, ZoneHint::BackUp},      // past its end
      {false, true, true, true, 1, ZoneHint::BackUp},
      {true, false, true, false, 0, ZoneHint::MoveLeft},  // its right side out
      {false, true, false, true, 0, ZoneHint::MoveRight},
      // A wheel out near the middle is the angle, not the distance: going on or back would not bring it in.
      {true, false, true, true, 0.2f, ZoneHint::Straighten},
      {true, true, false, true, 0.2f, ZoneHint::Straighten},
      {true, false, false, true, -2, ZoneHint::Straighten},
      {false, false, false, false, 0, ZoneHint::Straighten},
      // Only just in, no wheel counted yet: on, not straighten up (seen at the zone's back edge).
      {false, false, false, false, -6, ZoneHint::DriveOn},
      {false, false, false, false, 6, ZoneHint::BackUp},
  };
  // A failure prints the wheels as four digits in the order above, so "1010 ahead 0" is the case
  // with the right side out.
  for (const Case& c : cases)
    EXPECT_EQ(wheels_hint(c.fl, c.fr, c.bl, c.br, c.ahead), c.hint)
        << c.fl << c.fr << c.bl << c.br << " ahead " << c.ahead;

  // Only Distance prints the metres, 5.2 rounded to 5; the other hints put their words in that
  // place. OnPavement does not come out of any wheel case above, so its wording is checked only
  // here.
  const std::pair<ZoneHint, const char*> lines[] = {
      {ZoneHint::Distance, "Stop 2 of 4 \u00B7 Drop-off \u00B7 5 m"},
      {ZoneHint::DriveOn, "Stop 2 of 4 \u00B7 Drop-off \u00B7 drive on"},
      {ZoneHint::BackUp, "Stop 2 of 4 \u00B7 Drop-off \u00B7 back up"},
      {ZoneHint::MoveLeft, "Stop 2 of 4 \u00B7 Drop-off \u00B7 move left"},
      {ZoneHint::MoveRight, "Stop 2 of 4 \u00B7 Drop-off \u00B7 move right"},
      {ZoneHint::Straighten, "Stop 2 of 4 \u00B7 Drop-off \u00B7 straighten up"},
      {ZoneHint::OnPavement, "Stop 2 of 4 \u00B7 Drop-off \u00B7 on the pavement"},
  };
  for (const auto& [hint, line] : lines) EXPECT_EQ(stop_line(1, 4, false, 5.2f, hint), line);
}

TEST(LevelGuide, TheSpeedometerShowsWholeKilometresAnHourAndMarksReversing) {
  // A negative speed means reversing and is shown without its sign behind an "R". The mark depends
  // on the rounded figure: -0.3 rounds to 0 and reads plain "0 km/h", so a bus standing almost
  // still does not flicker into reverse, while -4.2 reads "R 4 km/h".
  const std::pair<float, const char*> cases[] = {
      {0, "0 km/h"}, {23.4f, "23 km/h"}, {44.6f, "45 km/h"}, {-0.3f, "0 km/h"}, {-4.2f, "R 4 km/h"}};
  for (const auto& [kmh, text] : cases) EXPECT_EQ(speed_line(kmh), text) << kmh;
}

TEST(LevelGuide, TheResultsShowTheTotalTheLevelEarned) {
  busline::register_all_types();
  bl::log::set_echo(false);
  bl::Store store = bl::Store::open_in_memory();
  bl::ServiceScope services;
  progress::attach(services, store);
  bl::World world;
  busline::install_systems(world);
  auto root = std::make_unique<bl::Object>("GameManager");
  root->add_component<LevelState>();
  // Time must be left on the clock for the time bonus to come out above zero, which the last check
  // requires.
  root->add_component<GamePlayController>().timeRemaining = 42.6f;
  bl::Object& done = root->create_child("Complete");
  done.set_active(false);
  GamePlayUIManager& ui = root->add_component<GamePlayUIManager>();
  ui.gameCompletePenal = done.handle();
  bl::Text& time_bonus = done.create_child("TimeBonus").add_component<bl::Text>();
  bl::Text& level_bonus = done.create_child("LevelBonus").add_component<bl::Text>();
  bl::Text& total = done.create_child("Total").add_component<bl::Text>();
  ui.timeBonusText = time_bonus.handle_as<bl::Text>();
  ui.levelBonusText = level_bonus.handle_as<bl::Text>();
  root->add_component<LevelGuide>().totalEarnedText = total.handle_as<bl::Text>();
  world.adopt(std::move(root));
  world.step();
  // Read just before the level completes, so that the difference afterwards is what completing it
  // paid.
  const int cash_before = progress::cash();
  complete_level();
  // The sum is compared as text, so the total must be bare digits: bonuses of 200 and 300 would
  // have to read exactly "500". std::stoi throws on a label with no number at its start, so a
  // bonus left blank fails the test too.
  EXPECT_EQ(total.text, std::to_string(std::stoi(time_bonus.text) + std::stoi(level_bonus.text)));
  EXPECT_EQ(std::stoi(total.text), progress::cash() - cash_before);
  // Without this, a time bonus of 0 would let the sum hold even if the total left the time bonus
  // out.
  EXPECT_GT(std::stoi(time_bonus.text), 0);
}

}  // namespace
