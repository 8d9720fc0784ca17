/*
 * Runs short script texts against a world holding one audio source and one animator, and checks
 * the returned code and the error text. Each test gets a fresh world from the fixture, and run
 * empties both streams first, so err holds only the latest script's messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/animation/animator.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/script/script_runner.h"

namespace bl::script {
namespace {

using ::testing::HasSubstr;

class MediaObservations : public ::testing::Test {
 protected:
  MediaObservations() : store(Store::open_in_memory()) {
    log::set_echo(false);
    world.create_object("Horn").add_component<AudioSource>();
    auto& a = world.create_object("Driver").add_component<Animator>();
    a.boolParameters = {"Open"};
    a.SetInteger("Gear", 2);
    a.SetFloat("Speed", 0.5f);
  }
  // The listener volume is not part of the world, so the 0.25 one test sets would otherwise carry
  // over into the next.
  ~MediaObservations() override { audio::set_listener_volume(1); }
  int run(const std::string& text) {
    out.str("");
    err.str("");
    return run_script(world, store, text, "case.txt", out, err);
  }
  World world;
  Store store;
  std::ostringstream out, err;
};

TEST_F(MediaObservations, ReadPlaysVolumeAndParameters) {
  world.find("Horn")->get_component<AudioSource>()->Play();
  audio::set_listener_volume(0.25f);
  EXPECT_EQ(run("expect played /Horn 1\n"
                "expect volume 0.25\n"
                "expect anim /Driver Open false\n"
                "expect anim /Driver Gear 2\n"
                "expect anim /Driver Speed 0.5\n"),
            0)
      << err.str();
}

TEST_F(MediaObservations, MistakesNameWhatIsMissing) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Each object exists but lacks what is asked of it: Driver has no Steer parameter and no audio
  // source, Horn has no animator.
  for (Case c :
       {Case{"expect anim /Driver Steer 0\n", "Steer"}, Case{"expect played /Driver 0\n", "AudioSource"},
        Case{"expect anim /Horn Gear 0\n", "Animator"}}) {
    EXPECT_EQ(run(c.line), 1) << c.line;
    EXPECT_THAT(err.str(), HasSubstr(c.message)) << c.line;
  }
}

}  // namespace
}  // namespace bl::script
