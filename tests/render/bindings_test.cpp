/*
 * Checks how key bindings are loaded from an ini file over built-in defaults, and how held keys
 * become throttle, steer and brake. The loading tests write a small file, note the log's end,
 * load, and then look both at the bindings and at the warnings logged since. The last test needs
 * no file: it feeds key_drive a made-up set of held keys.
 */
#include "render/bindings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/core/log.h"
#include "platform/vehicle/drive_assist.h"

namespace bl::render {
namespace {

// The names are fixed, so each test uses its own and removes what it created; a leftover would be
// read by the next run.
std::filesystem::path temp_file(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("busline-bindings-") + name);
}

// The log is shared by the whole process, so only entries from the cursor on count. Take the
// cursor before the load being checked.
bool warned_about(std::size_t cursor, const std::string& what) {
  for (const LogEntry& e : log::entries_since(cursor))
    if (e.level == LogLevel::Warning && e.message.find(what) != std::string::npos) return true;
  return false;
}

TEST(Bindings, AMissingFileGivesTheDefaultKeysQuietly) {
  log::set_echo(false);
  const std::size_t cursor = log::end_index();
  Bindings b = load_bindings(temp_file("absent.ini"));
  EXPECT_TRUE(b.has("accelerate", SDL_SCANCODE_W));
  EXPECT_TRUE(b.has("accelerate", SDL_SCANCODE_UP));
  EXPECT_TRUE(b.has("horn", SDL_SCANCODE_H));
  EXPECT_TRUE(b.has("back", SDL_SCANCODE_ESCAPE));
  // A missing file is normal, so nothing may be logged at any level.
  EXPECT_TRUE(log::entries_since(cursor).empty());
}

TEST(Bindings, AFileRebindsKeysAndABadLineWarnsAndKeepsTheDefault) {
  log::set_echo(false);
  const auto file = temp_file("some.ini");
  std::ofstream(file) << "# mine\naccelerate = I, Up\nhorn = NoSuchKey\nfly = F\ndeadzone = 0.3\nbrake\n";
  const std::size_t cursor = log::end_index();
  Bindings b = load_bindings(file);
  EXPECT_TRUE(b.has("accelerate", SDL_SCANCODE_I));
  EXPECT_FALSE(b.has("accelerate", SDL_SCANCODE_W));
  EXPECT_TRUE(b.has("horn", SDL_SCANCODE_H));
  EXPECT_FLOAT_EQ(b.dead_zone, 0.3f);
  EXPECT_TRUE(warned_about(cursor, "some.ini:3: no key \"NoSuchKey\""));
  EXPECT_TRUE(warned_about(cursor, "some.ini:4: no action \"fly\""));
  EXPECT_TRUE(warned_about(cursor, "some.ini:6: expected ACTION = KEY"));
  std::filesystem::remove(file);
}

TEST(Bindings, TheApplicationsOwnActionsTakeTheirDefaultKeysOrTheFiles) {
  log::set_echo(false);
  const auto file = temp_file("app.ini");
  std::ofstream(file) << "adTestPanel = F10\nfly = F\n";
  const std::size_t cursor = log::end_index();
  // One extra action is rebound by the file and the other is left out of it, so both sources of
  // keys are covered.
  const std::vector<ExtraAction> extra{{"adTestPanel", {"F9"}}, {"wipers", {"F7"}}};
  Bindings b = load_bindings(file, extra);
  EXPECT_TRUE(b.has("adTestPanel", SDL_SCANCODE_F10));
  EXPECT_FALSE(b.has("adTestPanel", SDL_SCANCODE_F9));
  EXPECT_TRUE(b.has("wipers", SDL_SCANCODE_F7));
  EXPECT_FALSE(warned_about(cursor, "adTestPanel"));
  EXPECT_TRUE(warned_about(cursor, "app.ini:2: no action \"fly\""));
  // A key may do several things; the minimap's zoom keys are the window's own.
  EXPECT_EQ(b.actions_of(SDL_SCANCODE_EQUALS), std::vector<std::string>{"zoom_in"});
  EXPECT_EQ(b.actions_of(SDL_SCANCODE_KP_MINUS), std::vector<std::string>{"zoom_out"});
  std::filesystem::remove(file);
}

TEST(Bindings, AnUnreadableFileWarnsAndGivesTheDefaults) {
  log::set_echo(false);
  const auto dir = temp_file("dir.ini");
  // A directory under the file's name exists but cannot be read as one, unlike the missing file,
  // which stays quiet.
  std::filesystem::create_directories(dir);
  const std::size_t cursor = log::end_index();
  Bindings b = load_bindings(dir);
  EXPECT_TRUE(b.has("brake", SDL_SCANCODE_SPACE));
  EXPECT_TRUE(warned_about(cursor, "cannot be read"));
  std::filesystem::remove_all(dir);
}

// Both windows (SDL's and the browser's) read the held keys through key_drive, so a key the one reads
// cannot be left out of the other.
TEST(Bindings, HeldKeysGiveTheDriveAndTheCreepKeyMakesItLight) {
  struct Case {
    std::set<int> held;
    KeyDrive want;
  };
  // Opposite keys cancel: W with S gives 0. The creep key sets the size of the throttle while the
  // other keys set its direction, so with Down it is -kCreepThrottle; steering keeps its full
  // value.
  const Case cases[] = {
      {{}, {0, 0, 0}},
      {{SDL_SCANCODE_W}, {1, 0, 0}},
      {{SDL_SCANCODE_UP, SDL_SCANCODE_W}, {1, 0, 0}},  // two keys of one action are not twice as much
      {{SDL_SCANCODE_S, SDL_SCANCODE_A}, {-1, -1, 0}},
      {{SDL_SCANCODE_W, SDL_SCANCODE_S}, {0, 0, 0}},
      {{SDL_SCANCODE_D, SDL_SCANCODE_SPACE}, {0, 1, 1}},
      {{SDL_SCANCODE_Q}, {kCreepThrottle, 0, 0}},  // alone: forward
      {{SDL_SCANCODE_Q, SDL_SCANCODE_W}, {kCreepThrottle, 0, 0}},
      {{SDL_SCANCODE_Q, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}, {-kCreepThrottle, -1, 0}},
  };
  const Bindings b = Bindings::defaults();
  for (const Case& c : cases) {
    const KeyDrive d = key_drive(b, [&](int code) { return c.held.count(code) > 0; });
    SCOPED_TRACE(::testing::PrintToString(c.held));
    EXPECT_FLOAT_EQ(d.throttle, c.want.throttle);
    EXPECT_FLOAT_EQ(d.steer, c.want.steer);
    EXPECT_FLOAT_EQ(d.brake, c.want.brake);
  }
  // A rebound creep key is the one read.
  Bindings moved = b;
  // Assigning the list drops Q, so Q alone must then give no throttle.
  moved.keys["creep"] = {SDL_SCANCODE_C};
  EXPECT_FLOAT_EQ(key_drive(moved, [](int code) { return code == SDL_SCANCODE_C; }).throttle, kCreepThrottle);
  EXPECT_FLOAT_EQ(key_drive(moved, [](int code) { return code == SDL_SCANCODE_Q; }).throttle, 0);
}

}  // namespace
}  // namespace bl::render
