// The replay file: what is written reads back exactly, and what is not a whole replay of this format is
// refused with a message that says what is wrong with it.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "replay/replay_file.h"

namespace replay {
namespace {

// The values are chosen to be easy to lose on the way: numbers beyond 32 bits, a negative integer,
// fractions and saved values of three kinds. Other tests alter a fresh copy of this replay or its
// encoded bytes, so it has to stay one that decode accepts.
Replay sample() {
  Replay r;
  r.game_version = "0.1.0";
  r.build_order = {"Splash", "MainMenu", "GamePlay"};
  r.scene = "GamePlay";
  r.recorded_at = "2025-03-01 17:04:55";
  r.driver = Driver::Script;
  r.level = 3;
  r.bus = 2;
  r.control_mode = 2;
  // The first two numbers do not fit in 32 bits, so narrowing them would show. The fixed step's
  // remainder has to stay below bl::kFixedStepFlicks; decode refuses even that exact value.
  r.clock = {123456789012, 223456789012, 4000000, 4321, 1.0f};
  r.saved = {{"Cash", bl::Store::Kind::Int, -5, 0, ""},
             {"soundSlider", bl::Store::Kind::Float, 0, 0.25f, ""},
             {"Music", bl::Store::Kind::String, 0, 0, "On"}};
  r.buttons = {{{"Canvas", 0}, {"Pause", 0}}, {{"Canvas", 1}, {"Button", 3}}};
  Event drive;
  drive.frame = 1;
  drive.kind = EventKind::Drive;
  drive.drive = {1, -0.123456789f, 0};
  Event steer_only = drive;
  steer_only.frame = 2;
  steer_only.drive.steer = 0.5f;
  Event back;
  // The same frame as steer_only: events may share a frame, and comparing the lists also checks
  // that their order is kept.
  back.frame = 2;
  back.kind = EventKind::Back;
  Event press;
  press.frame = 7;
  press.kind = EventKind::Button;
  press.button = 1;
  press.edge = bl::ButtonEdge::Click;
  press.between_frames = true;
  Event hold;
  hold.frame = 8;
  hold.kind = EventKind::Hold;
  hold.on = true;
  Event check;
  check.frame = 30;
  check.kind = EventKind::Check;
  check.check = 0xdeadbeef;
  // ValuesTheGameCannotTakeAreRefused reaches in by position: events[0] has to be a drive and
  // events[3] a button press. The frames run 1, 2, 2, 7, 8, 30, and result.frames may not be less
  // than the last of them.
  r.events = {drive, steer_only, back, press, hold, check};
  r.ghost_interval = 10;
  r.ghost = {{0, 0, 0}, {1.25f, -3.5f, 359.5f}, {2.5f, -7, 0.25f}};
  r.result = {Outcome::Failed, "Time Elapsed", 0, 0.0f, 100, 100, 40};
  return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackExactly) {
  const Replay r = sample();
  const bl::Result<Replay> d = decode(encode(r));
  ASSERT_TRUE(d.ok()) << d.error().message();
  const Replay& back = d.value();
  EXPECT_EQ(back.game_version, r.game_version);
  EXPECT_EQ(back.build_order, r.build_order);
  EXPECT_EQ(back.scene, r.scene);
  EXPECT_EQ(back.recorded_at, r.recorded_at);
  EXPECT_EQ(back.driver, r.driver);
  EXPECT_EQ(back.level, 3);
  EXPECT_EQ(back.bus, 2);
  EXPECT_EQ(back.control_mode, 2);
  EXPECT_EQ(back.clock, r.clock);
  EXPECT_EQ(back.saved, r.saved);
  EXPECT_EQ(back.buttons, r.buttons);
  EXPECT_EQ(back.events, r.events);
  EXPECT_EQ(back.ghost_interval, r.ghost_interval);
  EXPECT_EQ(back.ghost, r.ghost);  // centimetres and hundredths of a degree: these are exact
  EXPECT_EQ(back.result, r.result);
}

// Whether the kerbs dragged reads back either way; a file of format 1 has no such field and reads as
// without them.
TEST(ReplayFile, TheKerbDragReadsBackAndAnOlderFileHasNone) {
  for (const bool kerbs : {false, true}) {
    Replay r = sample();
    r.kerb_drag = kerbs;
    const bl::Result<Replay> now = decode(encode(r));
    ASSERT_TRUE(now.ok()) << now.error().message();
    EXPECT_EQ(now.value().kerb_drag, kerbs);
    // Written as format 1, the flag is left out. The pass with kerbs true gives the check below
    // its meaning: r has the drag on, yet the file reads back with it off.
    const std::vector<std::uint8_t> old = encode(r, 1);
    EXPECT_EQ(old[kMagic.size()], 1);
    const bl::Result<Replay> before = decode(old);
    ASSERT_TRUE(before.ok()) << before.error().message();
    EXPECT_FALSE(before.value().kerb_drag);
    EXPECT_EQ(before.value().events, r.events);
    EXPECT_EQ(before.value().result, r.result);
  }
}

// A file the autopilot wrote in format 1, before replays said whether the kerbs dragged: it reads as it
// did, and without kerb drag.
TEST(ReplayFile, AFileOfThisFormatReads) {
  // These are stored bytes, not what encode writes now: a change made to encode and decode alike
  // could pass the round trip above and still fail here.
  const bl::Result<Replay> d =
      read_file(std::filesystem::path(BUSLINE_REPLAY_FIXTURES) / "level1_autopilot.blreplay");
  ASSERT_TRUE(d.ok()) << d.error().message();
  const Replay& r = d.value();
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.bus, 1);
  EXPECT_EQ(r.driver, Driver::Autopilot);
  EXPECT_EQ(r.result.outcome, Outcome::Completed);
  EXPECT_EQ(r.result.time_left, 142);
  EXPECT_GT(r.events.size(), 100u);
  EXPECT_GT(r.ghost.size(), 100u);
  EXPECT_FALSE(r.kerb_drag);
}

TEST(ReplayFile, BadFilesAreRefusedWithWhatIsWrong) {
  const std::vector<std::uint8_t> good = encode(sample());
  auto with = [&](std::function<void(std::vector<std::uint8_t>&)> change) {
    std::vector<std::uint8_t> b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  const std::size_t header = kMagic.size();
  // The version byte is at header, and 0 and 3 are the nearest values outside the accepted 1 to 2.
  // A shortened file is reported as cut short, while an extra byte, a flipped bit or an impossible
  // size counts as damaged. The flipped bit leaves the length unchanged, so the length cannot give
  // it away.
  const Case cases[] = {
      {"empty", {}, "not a Busline replay"},
      {"another file", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0}, "not a Busline replay"},
      {"another format version", with([&](auto& b) { b[header] = 3; }),
       "in format 3, and this Busline reads formats 1 to 2"},
      {"format 0", with([&](auto& b) { b[header] = 0; }),
       "in format 0, and this Busline reads formats 1 to 2"},
      {"cut after the header", with([&](auto& b) { b.resize(header + 3); }), "cut short"},
      {"cut in the middle", with([&](auto& b) { b.resize(b.size() / 2); }), "cut short"},
      {"cut by a byte", with([&](auto& b) { b.pop_back(); }), "cut short"},
      {"a byte too many", with([&](auto& b) { b.push_back(0); }), "damaged"},
      {"a byte flipped inside", with([&](auto& b) { b[b.size() / 2] ^= 0x10; }), "damaged"},
      {"a size too large",
       with([&](auto& b) { b[header + 1] = 0xff, b[header + 2] = 0xff, b[header + 3] = 0x7f; }), "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bl::Result<Replay> d = decode(c.bytes);
    ASSERT_FALSE(d.ok());
    EXPECT_NE(d.error().message().find(c.says), std::string::npos) << d.error().message();
  }
}

TEST(ReplayFile, EveryCutIsRefusedAndJunkContentsToo) {
  const std::vector<std::uint8_t> file = encode(sample());
  // Runs from 0 bytes to one short of the whole file. The message only has to be there, as its
  // wording depends on the cut: an empty file is not a Busline replay, one cut in the middle is
  // cut short.
  for (std::size_t cut = 0; cut < file.size(); ++cut) {
    const bl::Result<Replay> d = decode(file.data(), cut);
    ASSERT_FALSE(d.ok()) << cut;
    EXPECT_FALSE(d.error().message().empty());
  }
  std::mt19937 random(7);
  // Random bytes as the unpacked contents, with no checksum in the way: refused with a message.
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 0 to 199. An empty body has to be called damaged too, whereas decode says
    // of an empty file that it is not a Busline replay.
    std::vector<std::uint8_t> junk(random() % 200);
    for (auto& b : junk) b = static_cast<std::uint8_t>(random());
    if (!junk.empty()) junk[0] = 'H';
    const bl::Result<Replay> d = decode_body(junk.data(), junk.size());
    ASSERT_FALSE(d.ok());
    EXPECT_NE(d.error().message().find("damaged"), std::string::npos) << d.error().message();
  }
}

TEST(ReplayFile, ValuesTheGameCannotTakeAreRefused) {
  struct Case {
    const char* what;
    std::function<void(Replay&)> change;
    const char* says;
  };
  // Each change breaks one rule that sample() keeps: button 9 where the list has two, frames 10
  // with a check still at frame 30, a remainder equal to a whole fixed step instead of below it.
  const Case cases[] = {
      {"a drive that is not a number", [](Replay& r) { r.events[0].drive.throttle = std::nanf(""); },
       "throttle is not a number"},
      {"a button not in the file", [](Replay& r) { r.events[3].button = 9; },
       "names a button that is not in the file"},
      {"an event after the end", [](Replay& r) { r.result.frames = 10; }, "after the last frame"},
      {"a negative time scale", [](Replay& r) { r.clock.time_scale = -1; }, "time scale is out of range"},
      {"a fixed step's remainder too large", [](Replay& r) { r.clock.fixed_pending = bl::kFixedStepFlicks; },
       "clock is out of range"},
      {"a text far too long", [](Replay& r) { r.result.text.assign(10000, 'x'); }, "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Replay r = sample();
    c.change(r);
    // encode writes the bad value without complaint, with a size and checksum that fit it, so the
    // refusal has to come from decode's checks on the values themselves.
    const bl::Result<Replay> d = decode(encode(r));
    ASSERT_FALSE(d.ok());
    EXPECT_NE(d.error().message().find(c.says), std::string::npos) << d.error().message();
  }
}

}  // namespace
}  // namespace replay
