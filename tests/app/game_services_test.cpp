/*
 * Checks that the global services a GameServices object sets are unset again when its scope ends,
 * whichever way control leaves it. play_a_run nests two such scopes, the outer for the store and
 * the inner for sound, ads, the test panel and the autopilot, and checks what is set at each
 * stage. The single test calls it once per Ending and then looks at the same globals from outside.
 */
#include "app/game_services.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/ad_test_panel.h"
#include "autopilot/autopilot.h"
#include "platform/ads/ad_networks.h"
#include "platform/audio/audio_backend.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "progress/progress.h"

namespace busline {
namespace {

// A type of its own, so a dynamic_cast can tell the run's backend from the SilentAudioBackend
// expected once it is gone.
class QuietBackend : public bl::AudioBackend {
 public:
  void play(bl::AudioSourceId, const std::string&, float, bool) override {}
  void stop(bl::AudioSourceId) override {}
  void set_listener_volume(float) override {}
};

bool sound_is_silent() {
  return dynamic_cast<bl::SilentAudioBackend*>(&bl::audio_backend()) != nullptr;
}

void expect_no_service_left() {
  EXPECT_EQ(progress::store(), nullptr);
  EXPECT_EQ(bl::shared_store(), nullptr);
  EXPECT_TRUE(sound_is_silent());
  EXPECT_EQ(bl::ads::networks(), nullptr);
  EXPECT_EQ(ad_test_panel(), nullptr);
  EXPECT_EQ(autopilot::current(), nullptr);
}

enum class Ending { Returns, Throws, FailsAnAssertion };

// A run set up as the game sets one up, that ends as told while everything is set.
void play_a_run(Ending ending) {
  bl::Store store = bl::Store::open_in_memory();
  // Declared after the store and before the world, so it is destroyed after the world and before
  // the store.
  GameServices run_services(store, nullptr);
  bl::World world;
  bl::ads::AdNetworks networks(world, bl::ads::AdConfig());
  AdTestPanel panel(world, "AdTestPanel.json");
  autopilot::Autopilot pilot(world);
  {
    GameServices world_services(std::make_unique<QuietBackend>(), networks, panel, pilot);
    EXPECT_EQ(progress::store(), &store);
    EXPECT_EQ(bl::shared_store(), &store);
    EXPECT_NE(dynamic_cast<QuietBackend*>(&bl::audio_backend()), nullptr);
    EXPECT_EQ(bl::ads::networks(), &networks);
    EXPECT_EQ(ad_test_panel(), &panel);
    EXPECT_EQ(autopilot::current(), &pilot);
    if (ending == Ending::Throws) throw std::runtime_error("a run that throws");
    // ASSERT_NE returns from the function on failure, which is why play_a_run returns void; the
    // checks below the scope are then skipped, as they are after the throw.
    ASSERT_NE(ending, Ending::FailsAnAssertion) << "a run that fails an assertion";
  }
  // The world's services went with their scope; the store is still there for the world's last steps.
  EXPECT_EQ(progress::store(), &store);
  EXPECT_EQ(bl::shared_store(), &store);
  EXPECT_TRUE(sound_is_silent());
  EXPECT_EQ(bl::ads::networks(), nullptr);
  EXPECT_EQ(ad_test_panel(), nullptr);
  EXPECT_EQ(autopilot::current(), nullptr);
}

TEST(GameServices, NoServiceIsLeftSetHoweverARunEnds) {
  expect_no_service_left();
  {
    SCOPED_TRACE("returns");
    play_a_run(Ending::Returns);
    expect_no_service_left();
  }
  {
    SCOPED_TRACE("throws");
    EXPECT_THROW(play_a_run(Ending::Throws), std::runtime_error);
    expect_no_service_left();
  }
  {
    SCOPED_TRACE("fails an assertion");
    EXPECT_FATAL_FAILURE(play_a_run(Ending::FailsAnAssertion), "a run that fails an assertion");
    expect_no_service_left();
  }
}

}  // namespace
}  // namespace busline
