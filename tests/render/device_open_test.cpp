// A device that does not open answers an Error naming it, with SDL's reason as the text the log shows,
// and leaves SDL as it found it, so the game can go on without it.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/audio/sdl_audio_backend.h"
#include "render/front_end.h"

namespace bl::render {
namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DeviceOpen, ADriverThatIsNotThereIsAnErrorAtTheDeviceAndSdlIsLeftClosed) {
  struct Case {
    const char* name;
    const char* variable;
    const char* where;
    std::function<std::optional<Error>()> open;
  };
  const Case cases[] = {
      {"Window", "SDL_VIDEODRIVER", "window",
       [] {
         auto opened = FrontEnd::open({});
         return opened.ok() ? std::nullopt : std::optional<Error>(opened.error());
       }},
      {"Sound", "SDL_AUDIODRIVER", "audio device",
       [] {
         auto opened = open_sdl_audio_backend();
         return opened.ok() ? std::nullopt : std::optional<Error>(opened.error());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv driver(c.variable, "busline-no-such-driver");
    const std::optional<Error> error = c.open();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->where, c.where);
    EXPECT_FALSE(error->what.empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO), 0u);
  }
}

// A sound device that fails to open, its driver there (ALSA with no devices in its settings), lets go of
// SDL's audio once only: held by the window, the audio stays up, so the failure does not wait for SDL's
// device watcher to stop.
TEST(DeviceOpen, ASoundDeviceThatFailsToOpenLeavesTheHeldAudioUp) {
  const std::string settings = ::testing::TempDir() + "busline-no-alsa-devices.conf";
  ASSERT_TRUE(std::ofstream(settings).good());
  ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  ScopedEnv alsa("ALSA_CONFIG_PATH", settings.c_str());
  FrontEnd::hold_audio();
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) GTEST_SKIP() << "no ALSA in this SDL: " << SDL_GetError();
  auto opened = open_sdl_audio_backend();
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().where, "audio device");
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  SDL_Quit();
  std::remove(settings.c_str());
}

}  // namespace
}  // namespace bl::render
