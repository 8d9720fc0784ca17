/*
 * Runs short command scripts against a small world built in memory and checks the returned code
 * together with the exact text written to the output and error streams. The fixture builds the
 * world and its run() helper passes script text to run_script, leaving what was written in out and
 * err for the test to read. The world and the store live as long as one test, so consecutive run()
 * calls in it build on each other: frames add up and fields keep what was set. Types are
 * registered once for the suite, since scripts name components and fields by their registered
 * names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/data/scene_loader.h"
#include "platform/data/type_registry.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigid_body.h"
#include "platform/script/engine_probe.h"
#include "platform/script/script_runner.h"
#include "platform/ui/ui_types.h"

namespace bl::script {
namespace {

using ::testing::HasSubstr;

// The world has two EngineProbe components and two objects tagged "Thing", one of each on the
// inactive Hidden. A lookup by type or by tag therefore has a wrong candidate to pass over, which
// the reference tests rely on.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  // The registry is shared by the tests, not rebuilt with each world, so this happens once.
  // Physics types are not among these; the test that needs them adds them itself.
  static void SetUpTestSuite() {
    register_ui_types(type_registry());
    register_engine_probe();
    log::set_echo(false);
  }
  ScriptRunnerTest() : store(Store::open_in_memory()) {
    Object& probe = world.create_object("Probe");
    probe.add_component<EngineProbe>();
    Object& hidden = world.create_object("Hidden");
    hidden.set_tag("Thing");
    hidden.add_component<EngineProbe>();
    hidden.set_active(false);
    Object& shown = world.create_object("Shown");
    shown.set_tag("Thing");
    shown.create_child("A");
    shown.create_child("B").create_child("Leaf");
    // This comes last because B must exist before its handle can be taken. Children count from 0
    // in order of creation, so child(1) is B, not A.
    probe.get_component<EngineProbe>()->switchOnAtStart = shown.child(1).handle();
  }
  // Both streams are emptied first, so a check sees only the text of the latest run. "case.txt" is
  // just the label that messages begin with; the script itself comes from the string.
  int run(const std::string& text) {
    out.str("");
    err.str("");
    return run_script(world, store, text, "case.txt", out, err);
  }
  World world;
  Store store;
  std::ostringstream out, err;
};

TEST_F(ScriptRunnerTest, AFailedExpectationStopsWithFileAndLine) {
  EXPECT_EQ(run("frames 2\n\n# comment\nexpect field EngineProbe.frames 5\nframes 100\n"), 1);
  EXPECT_EQ(err.str(), "case.txt:4: expected 5, got 2\n");
  EXPECT_EQ(world.clock().frame_count(), 2);  // stopped at the failure

  // The world still stands at frame 2 from the run above, so 2 > 7 fails, while 2 < 7 and 2 > 1
  // both hold. The last script also shows that a final line needs no newline.
  EXPECT_EQ(run("expect field EngineProbe.frames > 7\n"), 1);
  EXPECT_EQ(err.str(), "case.txt:1: expected > 7, got 2\n");
  EXPECT_EQ(run("expect field EngineProbe.frames < 7\nexpect field EngineProbe.frames > 1"), 0) << err.str();
}

TEST_F(ScriptRunnerTest, MistakesAreReportedWithTheirCause) {
  struct Case {
    const char* line;
    const char* message;
  };
  // An empty message marks a line that must succeed. That is the case for counting "#Nope", where
  // zero matches is a valid answer, while asking whether "#Nope" is shown needs an object and
  // fails. "refuse" turns the outcome round: it fails because the command after it worked.
  const Case cases[] = {
      {"pres /Probe", "case.txt:1: unknown command \"pres\""},
      {"frames", "case.txt:1: the number of frames is missing"},
      {"frames ten", "case.txt:1: the number of frames must be a number, got ten"},
      {"frames 1 2", "case.txt:1: unexpected \"2\" at the end of the line"},
      // Counts past what a frame counter holds, and seconds that round to no frames at all, are refused
      // rather than passing without a frame.
      {"frames 1e20", "case.txt:1: the number of frames must be a whole number from 0 to 5184000"},
      {"frames -1", "case.txt:1: the number of frames must be a whole number from 0 to 5184000"},
      {"seconds 1e308", "case.txt:1: the seconds must be a number from 0 to 86400"},
      {"seconds nan", "case.txt:1: the seconds must be a number from 0 to 86400"},
      {"until field EngineProbe.frames < 0 nan",
       "case.txt:1: the time limit must be a number of seconds, more than 0 and at most 86400, got nan"},
      {"expect shown /Nowhere true", "case.txt:1: no root object named \"Nowhere\""},
      {"expect shown /Shown/C true", "case.txt:1: Shown has no child named \"C\""},
      {"expect shown /Shown/7 true", "case.txt:1: Shown has no child number \"7\""},
      {"expect field Nothing.x 1", "case.txt:1: expected a registered Type.field, got Nothing.x"},
      {"expect count #Nope 0", ""},
      {"expect shown #Nope true", "case.txt:1: no active object tagged \"Nope\""},
      {"press /Probe", "case.txt:1: Probe is not a button"},
      {"call EngineProbe.Record", "case.txt:1: EngineProbe.Record takes an integer"},
      {"call EngineProbe.Record \"x\"", "case.txt:1: the operation takes an integer, got \"x\""},
      {"call EngineProbe.RecordPair \"seat\"",
       "case.txt:1: EngineProbe.RecordPair takes a string and an integer"},
      {"call EngineProbe.RecordPair \"seat\" 3 4",
       "case.txt:1: EngineProbe.RecordPair takes a string and an integer"},
      {"call EngineProbe.RecordPair 3 \"seat\"", "case.txt:1: the operation takes a string, got 3"},
      {"call EngineProbe.SetTarget /Nowhere", "case.txt:1: no root object named \"Nowhere\""},
      {"call EngineProbe.SetTarget 2", "case.txt:1: the operation takes a reference to an object, got 2"},
      {"set EngineProbe.lastInt 2.5", "case.txt:1: expected an integer, got 2.5"},
      {"refuse frames 1", "case.txt:1: expected \"frames 1\" to fail, but it did not"},
      {"expect text \"open", "case.txt:1: a string is not closed with \""},
      {"expect log \"never written\"", "case.txt:1: expected log \"never written\", got no line"},
  };
  for (const Case& c : cases) {
    int code = run(c.line);
    EXPECT_EQ(code, *c.message ? 1 : 0) << c.line;
    EXPECT_EQ(err.str(), *c.message ? std::string(c.message) + "\n" : "") << c.line;
  }
}

// What --script names must be a script: not a folder (which ran nothing and passed), not a device that
// never ends, not a file too large to be one.
TEST_F(ScriptRunnerTest, AScriptFileIsARegularFileOfBoundedSize) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("script-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The newline after kMaxScriptBytes characters puts the size one byte over the limit. The
    // content is a single comment line, so nothing but its size can make it fail. Each temporary
    // stream closes at the end of its statement, so the text is on disk before the cases read it.
    std::ofstream(dir / "big.txt") << std::string(kMaxScriptBytes, '#') << "\n";
    std::ofstream(dir / "ok.txt") << "frames 1\n";
  }
  struct Case {
    std::filesystem::path file;
    int code;
    std::string error;
  };
  // These messages start with the path alone, with no line number, because the failure comes
  // before any line is run.
  const Case cases[] = {
      {dir, 1, dir.string() + ": cannot read the script: it is a folder\n"},
      {"/dev/zero", 1, "/dev/zero: cannot read the script: it is not a regular file\n"},
      {dir / "big.txt", 1,
       (dir / "big.txt").string() + ": cannot read the script: it is larger than 1 MiB\n"},
      {dir / "none.txt", 1, (dir / "none.txt").string() + ": cannot read the script\n"},
      {dir / "ok.txt", 0, ""},
  };
  for (const Case& c : cases) {
    // This call bypasses run(), so the error text of the previous case has to be cleared here.
    err.str("");
    EXPECT_EQ(run_script_file(world, store, c.file, out, err), c.code) << c.file;
    EXPECT_EQ(err.str(), c.error) << c.file;
  }
  // The loop uses EXPECT rather than ASSERT, so a failed case still reaches this removal.
  std::filesystem::remove_all(dir);
}

// `set` holds a field to what data may give it, and numbers to what the field's type holds.
TEST_F(ScriptRunnerTest, SetKeepsAFieldWithinItsRange) {
  register_physics_types(type_registry());
  world.create_object("Crate").add_component<RigidBody>();
  // 1e300 and 1e39 are finite as doubles but beyond a float's largest value, about 3.4e38, so they
  // are refused like nan instead of becoming infinity. Messages quote the number as the script
  // spelled it, hence "NAN" in capitals. The last case shows that an ordinary mass is stored and
  // reads back.
  const std::pair<const char*, const char*> cases[] = {
      {"set RigidBody.mass 0", "case.txt:1: expected a number more than 0, got 0"},
      {"set RigidBody.mass nan", "case.txt:1: expected a number more than 0, got nan"},
      {"set RigidBody.mass 1e300", "case.txt:1: expected a number more than 0, got 1e300"},
      {"set EngineProbe.lastInt NAN", "case.txt:1: expected an integer, got NAN"},
      {"call EngineProbe.RecordFloat 1e39", "case.txt:1: the operation takes a number, got 1e39"},
      {"set RigidBody.mass 2.5\nexpect field RigidBody.mass 2.5", ""},
  };
  for (const auto& [line, message] : cases) {
    EXPECT_EQ(run(line), *message ? 1 : 0) << line;
    EXPECT_EQ(err.str(), *message ? std::string(message) + "\n" : "") << line;
  }
}

// Numbers that reached a widget, the controls or a place as what no int or float holds, found by
// running scripts of any bytes.
TEST_F(ScriptRunnerTest, WidgetsControlsAndPlacesTakeOnlyNumbersTheyCanHold) {
  Result<SceneRoots> menu =
      load_scene_text(R"({ "objects": [ { "name": "Menu", "components": [ { "type": "Canvas" } ],
    "children": [
      { "name": "Quality", "components": [ { "type": "Rect", "fields": { "anchorMin": [0, 0, 0], "anchorMax": [0.5, 1, 0] } },
                                           { "type": "Dropdown", "fields": { "options": ["Low", "High"] } } ] },
      { "name": "Volume", "components": [ { "type": "Rect", "fields": { "anchorMin": [0.5, 0, 0], "anchorMax": [1, 1, 0] } },
                                          { "type": "Slider", "fields": { "value": 0.5 } } ] } ] } ] })",
                      "menu.json");
  ASSERT_TRUE(menu.ok()) << menu.error().message();
  // The loaded root is moved into the world, which makes it reachable by the path /Menu. The check
  // above must come first, as value() is only meaningful for a load that succeeded.
  world.adopt(std::move(menu.value()[0]));
  // Too large a number is treated differently by each command. The dropdown has two options and
  // refuses anything but entries 0 and 1, whereas the slider takes 1e300 and ends at 1, its upper
  // end. Nan is refused by the slider too, since it has no place in an ordering and could not be
  // limited to a range.
  const std::pair<const char*, const char*> cases[] = {
      {"choose /Menu/Quality 1e300", "case.txt:1: the dropdown has entries 0 to 1"},
      {"choose /Menu/Quality -1e300", "case.txt:1: the dropdown has entries 0 to 1"},
      {"choose /Menu/Quality 1\nexpect entry /Menu/Quality 1", ""},
      {"slide /Menu/Volume nan", "case.txt:1: the value must be a number, got nan"},
      {"slide /Menu/Volume 1e300\nexpect value /Menu/Volume 1", ""},
      {"drive nan 0", "case.txt:1: throttle and steering go from -1 to 1, the brake from 0 to 1"},
      {"drive 0 0 nan", "case.txt:1: throttle and steering go from -1 to 1, the brake from 0 to 1"},
      {"place /Shown 1e300 0 0 0", "case.txt:1: a place's coordinates and yaw go from -10000000 to 10000000"},
      {"place /Shown 0 nan 0 0", "case.txt:1: a place's coordinates and yaw go from -10000000 to 10000000"},
      {"place /Shown 10 0 -4 90\nexpect position /Shown (10, 0, -4)", ""},
  };
  for (const auto& [line, message] : cases) {
    EXPECT_EQ(run(line), *message ? 1 : 0) << line;
    EXPECT_EQ(err.str(), *message ? std::string(message) + "\n" : "") << line;
  }
}

TEST_F(ScriptRunnerTest, ReferenceForms) {
  // One frame has to pass so that the active probe has started: below, its starts field is 1,
  // while the one on inactive Hidden stays at 0.
  ASSERT_EQ(run("frames 1"), 0);  // the probe's start switches Shown/B on (it already is)
  struct Case {
    const char* what;
    const char* value;
  };
  // Numbers in a path are child positions from 0: /Shown/1/0 goes to B, then to Leaf, whose parent
  // is Shown/B. A path may also set out from a reference field, as switchOnAtStart holds B and
  // "/Leaf" continues from there.
  const Case cases[] = {
      {"parent /Shown/B/Leaf", "Shown/B"},
      {"parent /Shown/1/0", "Shown/B"},
      {"parent EngineProbe.switchOnAtStart/Leaf", "Shown/B"},
      {"parent #Thing/A", "Shown"},  // the hidden one is skipped
      {"parent /Shown", "none"},
      {"count /Shown", "2"},
      {"count #Thing", "1"},
      {"shown /Hidden", "false"},
      {"active /Hidden", "false"},
      {"tag /Hidden", "\"Thing\""},
      {"field EngineProbe.starts", "1"},
      {"field /Hidden EngineProbe.starts", "0"},
      {"enabled /Probe EngineProbe", "true"},
      {"position /Shown", "(0, 0, 0)"},
      {"yaw /Shown", "0"},
      {"scene", "\"\""},
      {"timescale", "1"},
      {"prefs Cash", "absent"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string("print ") + c.what), 0) << c.what << ": " << err.str();
    EXPECT_EQ(out.str(), std::string(c.value) + "\n") << c.what;
    // The printed value is fed back as the expected one, so what print writes must also be what
    // expect reads.
    EXPECT_EQ(run(std::string("expect ") + c.what + " " + c.value), 0) << c.what << ": " << err.str();
  }
  // A type whose only instances are inactive still resolves, to the first of them.
  world.find("Probe")->set_active(false);
  EXPECT_EQ(run("print parent EngineProbe"), 0) << err.str();
  EXPECT_EQ(run("expect active EngineProbe false"), 0) << err.str();
}

TEST_F(ScriptRunnerTest, CallsSetsAndPlacing) {
  // The lines depend on their order. Float fields compare with a tolerance, so 2 matches 2.00001.
  // Frames returns 0 because no frame has run in this test. Shown is placed at yaw 90, and
  // "reverse" puts Probe on the same spot facing the other way: 90 + 180 = 270, at distance 0.
  // HideTarget acts on the current target, first A through "set", later B through SetTarget.
  EXPECT_EQ(run("call EngineProbe.RecordText \"a \\\"b\\\"\"\n"
                "expect field EngineProbe.lastText \"a \\\"b\\\"\"\n"
                "call /Probe EngineProbe.RecordFloat 2\n"
                "expect field EngineProbe.lastFloat 2.00001\n"
                "set EngineProbe.lastFlag true\n"
                "expect field /Probe EngineProbe.lastFlag true\n"
                "set EngineProbe.toggleTarget /Shown/A\n"
                "expect field EngineProbe.toggleTarget Shown/A\n"
                "call EngineProbe.HideTarget\n"
                "expect shown /Shown/A false\n"
                "call EngineProbe.Frames\n"
                "expect result 0\n"
                "place /Shown 3 0 4 90\n"
                "expect position /Shown (3, 0, 4)\n"
                "expect yaw /Shown 90\n"
                "place /Probe /Shown reverse\n"
                "expect yaw /Probe 270\n"
                "expect distance /Probe /Shown 0\n"
                "call EngineProbe.RecordPair \"a b\" 7\n"
                "expect field EngineProbe.lastText \"a b\"\n"
                "expect field EngineProbe.lastInt 7\n"
                "call EngineProbe.SetTarget /Shown/B\n"
                "call EngineProbe.HideTarget\n"
                "expect shown /Shown/B false\n"
                "drive 1 -0.5\n"),
            0)
      << err.str();
  // The second number of "drive" is the steering, and it remains in the world's input after the
  // script has ended.
  EXPECT_FLOAT_EQ(world.input().drive().steer, -0.5f);
}

TEST_F(ScriptRunnerTest, LogCursorChecksOrder) {
  // Written before run() starts, this line must stay invisible to the script: its view of the log
  // begins with its own run.
  log::info("before the script");
  const char* lines =
      "call EngineProbe.Log \"one\"\n"
      "call EngineProbe.Warn \"two\"\n"
      "call EngineProbe.Log \"three\"\n";
  // A matched line moves the cursor past it, and lines in between may be skipped: "three" is found
  // after "one" without "two" being asked for.
  EXPECT_EQ(run(std::string(lines) +
                "expect no-log \"before the script\"\nexpect log \"one\"\nexpect log \"three\"\n"),
            0)
      << err.str();
  // Past "three", "two" is behind the cursor.
  EXPECT_EQ(run(std::string(lines) + "expect log \"three\"\nexpect log \"two\"\n"), 1);
  // The text is in the log, but as an ordinary line, so a search among warnings does not find it.
  // The next run shows that a matched warning moves the same cursor: "three" is still ahead of
  // "two".
  EXPECT_EQ(run(std::string(lines) + "expect warning \"one\"\n"), 1);
  EXPECT_EQ(run(std::string(lines) + "expect warning \"two\"\nexpect log \"three\"\n"), 0) << err.str();
  // After "log clear" the lines just written no longer count, so no-log passes for "one" and
  // "print log" writes nothing at all.
  EXPECT_EQ(run(std::string(lines) + "log clear\nexpect no-log \"one\"\nprint log\n"), 0) << err.str();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace bl::script
