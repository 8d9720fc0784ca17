/*
 * Tests the command line at two levels. Some tests call parse_command_line, run_kind and
 * plays_on_a_copy directly with tables of cases; the others start the built program through
 * run_busline and look at its exit code, its output and the files it leaves. Exit code 2 stands
 * for a mistake on the command line, 1 for a run that fails on its data. Runs that get past
 * parsing are given a store inside a temporary folder named after the process id.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/assets_dir.h"
#include "app/game_app.h"
#include "app/options.h"
#include "platform/store/store.h"

namespace busline {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(CommandLine, OptionsAndMistakes) {
  struct Case {
    std::vector<std::string> args;
    bool runs;
    int exit_code;
    const char* says;  // in stdout for help and version, stderr otherwise
  };
  // The limit on seconds is inclusive: 86400 runs and 86401 is refused. 1e308 is finite and
  // positive, so only that limit rejects it, while nan and inf would both pass a test for being
  // below zero.
  const Case cases[] = {
      {{"busline"}, true, 0, ""},
      {{"busline", "--headless", "--data-dir", "/tmp/x", "--seconds", "2.5"}, true, 0, ""},
      {{"busline", "--help"}, false, 0, "--data-dir"},
      {{"busline", "--version"}, false, 0, "busline 0."},
      {{"busline", "--hedless"}, false, 2, "--hedless"},
      {{"busline", "--data-dir"}, false, 2, "--data-dir"},
      {{"busline", "--seconds", "soon"}, false, 2, "--seconds"},
      {{"busline", "--seconds", "-1"}, false, 2, "--seconds"},
      // These passed as positive numbers and ran no frame at all.
      {{"busline", "--seconds", "nan"}, false, 2, "--seconds"},
      {{"busline", "--seconds", "inf"}, false, 2, "--seconds"},
      {{"busline", "--seconds", "1e308"}, false, 2, "--seconds"},
      {{"busline", "--seconds", "86401"}, false, 2, "at most 86400"},
      {{"busline", "--seconds", "86400"}, true, 0, ""},
      {{"busline", "level3"}, false, 2, "level3"},
      // A script runs in the window unless --headless says otherwise.
      {{"busline", "--script", "a.txt"}, true, 0, ""},
      {{"busline", "--quality", "4"}, false, 2, "--quality"},
      {{"busline", "--headless", "--autopilot", "--level", "3", "--bus", "2"}, true, 0, ""},
      {{"busline", "--headless", "--autopilot", "--level", "all"}, true, 0, ""},
      {{"busline", "--headless", "--autopilot", "--level", "11"}, false, 2, "--level"},
      {{"busline", "--headless", "--autopilot", "--bus", "7"}, false, 2, "--bus"},
      {{"busline", "--headless", "--level", "3"}, false, 2, "--autopilot"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ParsedCommandLine p = parse_command_line(c.args);
    EXPECT_EQ(p.options.has_value(), c.runs);
    EXPECT_EQ(p.exit_code, c.exit_code);
    if (!c.runs) {
      EXPECT_THAT(c.exit_code == 0 ? p.out : p.err, HasSubstr(c.says));
    }
  }
  ParsedCommandLine p =
      parse_command_line({"busline", "--headless", "--data-dir", "/tmp/x", "--seconds", "2.5"});
  ASSERT_TRUE(p.options);
  EXPECT_TRUE(p.options->headless);
  EXPECT_EQ(p.options->data_dir, "/tmp/x");
  EXPECT_EQ(p.options->seconds, 2.5);
  EXPECT_EQ(parse_command_line({"busline"}).options->seconds, 10);
}

struct ProcessResult {
  int exit_code;
  std::string output;
};

// `env`: assignments put before the command ("XDG_DATA_HOME=/tmp/x").
ProcessResult run_busline(const std::string& args, const std::string& env = "") {
  // The shell gets the line as it stands, so arguments and paths must not need quoting. 2>&1 puts
  // error messages into the same output, where the tests look for them.
  std::string command = env + " " + std::string(BUSLINE_EXECUTABLE) + " " + args + " 2>&1";
  // Stays -1 if the pipe cannot be opened. The same value marks an end by a signal, so neither
  // passes for an exit code that a test expects.
  ProcessResult r{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), pipe)) r.output += buf.data();
  int status = pclose(pipe);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Three runs of the real program: a good one, a script that fails and an unknown option. The
// folder is removed first in case an earlier process with the same id left one behind.
TEST(CommandLine, HeadlessStartRunsAndKeepsItsStoreInTheDataDirectory) {
  auto dir = std::filesystem::temp_directory_path() / ("busline-cli-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ProcessResult r = run_busline("--headless --seconds 1 --data-dir " + dir.string());
  EXPECT_EQ(r.exit_code, 0) << r.output;
  // One second is 60 frames in a headless run.
  EXPECT_THAT(r.output, HasSubstr("after 60 frames"));
  EXPECT_TRUE(std::filesystem::exists(dir / "progress.db"));
  std::filesystem::remove_all(dir);

  // A script that fails exits 1 with the file and line of the failure.
  std::filesystem::create_directories(dir);
  auto script = dir / "failing.txt";
  { std::ofstream(script) << "# checks a key that was never written\nexpect prefs Cash int 5\n"; }
  ProcessResult failed =
      run_busline("--headless --script " + script.string() + " --data-dir " + dir.string());
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_THAT(failed.output, HasSubstr(script.string() + ":2: expected int 5, got absent\n"));
  std::filesystem::remove_all(dir);

  ProcessResult bad = run_busline("--fullscreen");
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_THAT(bad.output, HasSubstr("--fullscreen"));
}

// The kind of run depends on the options and on whether a window is open. In these cases a copy
// goes with the two autopilot kinds, Demo and AutopilotLines, and only when no --data-dir names a
// store.
TEST(CommandLine, OnlyTheAutopilotsRunsPlayOnACopyOfTheSavedProgress) {
  struct Case {
    std::vector<std::string> args;
    bool window_open;
    RunKind kind;
    bool on_copy;
  };
  const Case cases[] = {
      {{"busline"}, true, RunKind::Play, false},
      {{"busline", "--headless"}, false, RunKind::Play, false},
      {{"busline", "--autopilot"}, true, RunKind::Demo, true},
      {{"busline", "--autopilot", "--data-dir", "/tmp/x"}, true, RunKind::Demo, false},
      // No display: the window asked for, the autopilot plays headless.
      {{"busline"}, false, RunKind::AutopilotLines, true},
      {{"busline", "--autopilot"}, false, RunKind::AutopilotLines, true},
      {{"busline", "--headless", "--autopilot"}, false, RunKind::AutopilotLines, true},
      {{"busline", "--headless", "--autopilot", "--data-dir", "/tmp/x"},
       false,
       RunKind::AutopilotLines,
       false},
      {{"busline", "--script", "a.txt"}, false, RunKind::Script, false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line + (c.window_open ? "(window)" : "(no window)"));
    ParsedCommandLine p = parse_command_line(c.args);
    ASSERT_TRUE(p.options);
    const RunKind kind = run_kind(*p.options, c.window_open);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(plays_on_a_copy(kind, *p.options), c.on_copy);
  }
  EXPECT_THAT(parse_command_line({"busline", "--help"}).out, HasSubstr("copy of the saved progress"));
}

// Bad data ends the run at once with where it is: it used to end it with an uncaught exception (exit 134),
// run nothing and pass (a folder for a script), or play out a level that never loaded.
TEST(CommandLine, BadInputEndsTheRunWithWhatAndWhere) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("busline-bad-input-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Shared by the runs below, so none of them opens the player's own store.
  const std::string common = "--headless --data-dir " + (dir / "data").string();

  const auto ads = dir / "ads.json";
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the program reads it.
  std::ofstream(ads) << "{\n  \"rewardedCountdownSeconds\": 1e400\n}\n";
  ProcessResult r = run_busline(common + " --ads-config " + ads.string());
  EXPECT_EQ(r.exit_code, 1) << r.output;
  // Column 35 is the last character of 1e400: two spaces, the 24-letter name in quotes, a colon
  // and a space fill columns 1 to 30, and the number takes 31 to 35.
  EXPECT_THAT(
      r.output,
      HasSubstr(ads.generic_string() +
                ":2:35: /rewardedCountdownSeconds: expected a number within double range, found 1e400"));

  r = run_busline(common + " --script " + dir.string());
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_THAT(r.output, HasSubstr(dir.string() + ": cannot read the script: it is a folder"));

  // A level file of the level scene with a number no double holds: the autopilot says so at once, and
  // names the level's file rather than the scene that includes it.
  const auto assets = dir / "assets";
  std::filesystem::copy(default_assets_dir(), assets, std::filesystem::copy_options::recursive);
  std::string level;
  {
    std::ifstream in(assets / "levels" / "level3.json");
    level.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string given = "\"totalParkingPoints\": 4";
  // Fails here with a clear cause if the shipped level no longer has this text; replace would
  // throw on npos.
  ASSERT_NE(level.find(given), std::string::npos);
  level.replace(level.find(given), given.size(), "\"totalParkingPoints\": 1e400");
  std::ofstream(assets / "levels" / "level3.json") << level;
  // Level 1 is asked for although level3.json is the broken file: the level scene takes in that
  // file too. The expected position, 17:33, depends on the layout of the shipped level3.json, so
  // an edit there can shift it.
  r = run_busline(common + " --autopilot --level 1 --assets " + assets.string());
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_THAT(r.output,
              HasSubstr("level 1 bus 1: the level scene was not loaded: " +
                        (assets / "levels" / "level3.json").generic_string() +
                        ":17:33: /objects/1/components/0/fields/totalParkingPoints: expected a number "
                        "within double range, found 1e400"));
  EXPECT_THAT(r.output, Not(HasSubstr("the level did not end")));
  std::filesystem::remove_all(dir);
}

// The player's progress as a fresh install that has played nothing yet would have it, plus some cash.
void seed_progress(const std::filesystem::path& file) {
  bl::Store s = bl::Store::open(file);
  s.set_int("Cash", 123);
  s.set_int("LevelNo", 1);
  s.set_int("CurrentLevelNo", 1);
  // Written out before run_busline starts another process on the same file.
  s.flush();
}

// Plays level 1 to its end, first from the player's store and then from a named one. The first
// must stay as seeded, the second must change.
TEST(CommandLine, TheAutopilotLeavesThePlayersProgressAloneUnlessADataDirIsNamed) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("busline-autopilot-" + std::to_string(::getpid()));
  const auto player = dir / "xdg" / "busline" / "progress.db";  // where XDG_DATA_HOME puts it
  // XDG_DATA_HOME puts the player's store inside the test folder, and the dummy audio driver does
  // away with the need for a sound device.
  const std::string env = "XDG_DATA_HOME=" + (dir / "xdg").string() + " SDL_AUDIODRIVER=dummy";
  struct Case {
    const char* what;
    std::string args, env;
  };
  // In the second case SDL is given a video driver that does not exist, so no window opens and the
  // autopilot has to play without one.
  const Case cases[] = {
      {"headless", "--headless --autopilot --level 1", env},
      {"no display for the window", "--autopilot --level 1", env + " SDL_VIDEODRIVER=no-such-driver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    seed_progress(player);
    ProcessResult r = run_busline(c.args, c.env);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // It played from the player's progress, as a copy.
    EXPECT_THAT(r.output, HasSubstr("level 1 bus 1: completed")) << r.output;
    // Starting at 123 shows that the copy was made from the seeded store and not from an empty
    // one.
    EXPECT_THAT(r.output, HasSubstr("cash 123 -> ")) << r.output;
    bl::Store after = bl::Store::open(player);
    EXPECT_EQ(after.get_int("Cash"), 123);
    EXPECT_EQ(after.get_int("LevelNo"), 1);
    EXPECT_EQ(after.get_int("CurrentLevelNo"), 1);
  }

  // A store named on purpose is the one it plays on and saves to.
  std::filesystem::remove_all(dir);
  seed_progress(dir / "named" / "progress.db");
  ProcessResult r =
      run_busline("--headless --autopilot --level 1 --data-dir " + (dir / "named").string(), env);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  bl::Store named = bl::Store::open(dir / "named" / "progress.db");
  // Completing level 1 adds cash and moves both level numbers from 1 to 2.
  EXPECT_GT(named.get_int("Cash"), 123);
  EXPECT_EQ(named.get_int("LevelNo"), 2);
  EXPECT_EQ(named.get_int("CurrentLevelNo"), 2);
  // env still points the default store into the test folder, so a file there would mean that the
  // run wrote to the wrong store.
  EXPECT_FALSE(std::filesystem::exists(player));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace busline
