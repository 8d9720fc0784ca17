// Recording a run in a small level and playing it back: every kind of input a run gets (drive inputs,
// buttons by pointer, by a script between frames and by a system in the frame, the back key, a hold)
// comes back in the same frame, and a recording that was tampered with is caught where it parts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "progress/progress.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"

namespace {

// The level: it moves the bus with the drive, and counts what the buttons and keys did. A press of
// "Slow" doubles the time scale, so whether it came before a frame or inside it shows in the clock.
class ReplayProbe : public bl::Component {
 public:
  int clicks = 0, downs = 0, backs = 0, held = 0;
  float x = 0;
  bl::Handle<bl::Object> bus, other;

  void Clicked() { ++clicks; }
  void Down() {
    ++downs;
    world().clock().set_time_scale(downs % 2 ? 2.0f : 1.0f);
  }
  // A button whose click presses another one: only the first is the run's input.
  void PressOther() {
    if (bl::Object* o = other.get()) o->get_component<bl::Button>()->press_down();
  }
  void fixed_update() override {
    const bl::Input::Drive d = world().input().drive();
    x += d.throttle * 0.01f + d.steer * 0.001f;
    if (bl::Object* b = bus.get()) b->transform().set_local_position({x, 0, 0});
  }
  void update() override {
    if (world().input().back_pressed()) ++backs;
    if (!world().app().focused()) ++held;
  }
  float score() const { return static_cast<float>(backs * 1000 + downs * 100 + clicks * 10 + held) + x; }
};

void register_probe() {
  static bool done = false;
  if (done) return;
  done = true;
  bl::type_registry()
      .add<ReplayProbe>("ReplayProbe")
      .operation("Clicked", &ReplayProbe::Clicked)
      .operation("Down", &ReplayProbe::Down)
      .operation("PressOther", &ReplayProbe::PressOther);
}

bl::EventBinding call(bl::Object& target, const char* op) {
  return {target.handle(), "ReplayProbe", op, {}};
}

bl::SceneRoots build_level() {
  bl::SceneRoots b;
  auto probe_root = std::make_unique<bl::Object>("Level");
  auto& probe = probe_root->add_component<ReplayProbe>();
  bl::Object& bus = probe_root->create_child("Bus");
  probe.bus = bus.handle();
  auto canvas = std::make_unique<bl::Object>("Canvas");
  // Two buttons of one name: a recording tells them apart by their place.
  for (int i = 0; i < 2; ++i) {
    bl::Object& o = canvas->create_child("Button");
    auto& button = o.add_component<bl::Button>();
    button.onClick.bindings.push_back(call(*probe_root, "Clicked"));
    if (i == 0) button.onPointerDown.bindings.push_back(call(*probe_root, "Down"));
  }
  bl::Object& chain = canvas->create_child("Chain");
  chain.add_component<bl::Button>().onClick.bindings.push_back(call(*probe_root, "PressOther"));
  probe.other = canvas->child(1).handle();
  b.push_back(std::move(probe_root));
  b.push_back(std::move(canvas));
  return b;
}

struct Level {
  bl::World world;
  bl::Store store = bl::Store::open_in_memory();
  int completes_at_clicks = 4;

  Level() {
    bl::log::set_echo(false);
    register_probe();
    progress::attach(store);
    world.scenes().add("Menu", [](const bl::SceneBuildContext&) {
      bl::SceneRoots b;
      b.push_back(std::make_unique<bl::Object>("Menu"));
      return b;
    });
    world.scenes().add("Level", [](const bl::SceneBuildContext&) { return build_level(); });
    world.load_scene_now(0);
  }
  ~Level() { progress::detach(); }

  ReplayProbe* probe() const { return world.find_component<ReplayProbe>(); }
  bl::Button& button(const char* path) { return *world.find(path)->get_component<bl::Button>(); }
  bl::Button& first() { return *world.find("/Canvas")->child(0).get_component<bl::Button>(); }
  bl::Button& second() { return *world.find("/Canvas")->child(1).get_component<bl::Button>(); }

  replay::LevelWatch watch() {
    replay::LevelWatch w;
    w.in_level = [this] { return probe() != nullptr; };
    w.phase = [this] {
      ReplayProbe* p = probe();
      if (!p) return replay::LevelPhase::Left;
      return p->clicks >= completes_at_clicks ? replay::LevelPhase::Completed : replay::LevelPhase::Running;
    };
    w.time_remaining = [this] { return probe() ? probe()->score() : 0.0f; };
    w.failure_text = [] { return std::string("failed"); };
    w.bus = [this]() -> bl::Object* { return world.find("/Level/Bus"); };
    return w;
  }
};

// A player's run, as the devices and a script would give it; optionally recorded.
struct Played {
  std::optional<replay::Replay> run;
  float score = 0;
  std::int64_t frames = 0;
};

Played play(bool record) {
  Level level;
  std::unique_ptr<replay::Recorder> recorder;
  Played out;
  if (record) {
    recorder = std::make_unique<replay::Recorder>(level.world, level.watch(), "test");
    recorder->set_on_finished([&](replay::Replay r) { out.run = std::move(r); });
  }
  level.world.step_frames(3);  // some menu first, so the level does not start at frame 0
  level.world.load_scene("Level");
  level.world.step();
  // A system in the frame (as the autopilot is) presses the first button at frame 12.
  int pressed_at = 0;
  const int system = level.world.add_system(bl::SystemPhase::PlatformEvents, [&] {
    if (++pressed_at == 12) {
      level.first().press_down();
      level.first().release();
    }
  });
  for (int f = 1; f <= 120 && level.probe() && level.probe()->clicks < level.completes_at_clicks; ++f) {
    bl::World& w = level.world;
    if (f == 2) w.input().set_drive({1, 0.25f, 0});
    if (f == 5) {  // a script between frames
      level.first().press_down();
      level.first().release();
    }
    if (f == 20) w.input().pointer_down(w.find("/Canvas")->child(1).handle());
    if (f == 23) w.input().pointer_up(w.find("/Canvas")->child(1).handle());
    if (f == 30) w.input().press_back();
    if (f == 40) w.app().set_focused(false);
    if (f == 46) w.app().set_focused(true);
    if (f == 50) w.input().set_drive({-0.5f, -1, 0.5f});
    if (f == 60) level.button("/Canvas/Chain").click();
    if (f == 70) w.input().pointer_down(w.find("/Canvas/Chain")->handle());
    if (f == 71) w.input().pointer_up(w.find("/Canvas/Chain")->handle());
    if (f == 90) {
      level.second().press_down();
      level.second().release();
    }
    w.step();
  }
  level.world.remove_system(system);
  out.score = level.probe() ? level.probe()->score() : -1;
  out.frames = level.world.clock().frame_count();
  return out;
}

struct Replayed {
  replay::Playback::Status status;
  std::string parting;
  std::uint32_t parted_at;
  float score;
};

Replayed play_back(const replay::Replay& run) {
  Level level;
  replay::Playback::Options options;
  options.boundary_hook = true;
  replay::Playback playback(level.world, level.watch(), run, options);
  std::string why;
  EXPECT_TRUE(playback.start(true, why)) << why;
  for (int i = 0; i < 1000 && !playback.over(); ++i) {
    playback.before_frame();
    // What the devices give while it plays is not the run's.
    level.world.input().set_drive({1, 1, 1});
    level.world.input().press_back();
    level.world.step();
  }
  return {playback.status(), playback.parting(), playback.parted_at(),
          level.probe() ? level.probe()->score() : -1};
}

TEST(Recording, ChangesNothingAndPlaysBackToTheSameEnd) {
  const Played plain = play(false);
  const Played recorded = play(true);
  EXPECT_EQ(plain.score, recorded.score);
  EXPECT_EQ(plain.frames, recorded.frames);
  ASSERT_TRUE(recorded.run);
  const replay::Replay& run = *recorded.run;
  EXPECT_EQ(run.result.outcome, replay::Outcome::Completed);
  EXPECT_EQ(run.clock.frame_count, 4);  // three menu frames and the one that asked for the level

  // Every kind of input is there, and the click the chain made is not: the chain's click makes it.
  auto count = [&](replay::EventKind kind) {
    return std::count_if(run.events.begin(), run.events.end(),
                         [&](const replay::Event& e) { return e.kind == kind; });
  };
  EXPECT_EQ(count(replay::EventKind::Drive), 2);
  EXPECT_EQ(count(replay::EventKind::Back), 1);
  EXPECT_EQ(count(replay::EventKind::Hold), 2);
  EXPECT_GE(count(replay::EventKind::Check), 1);
  EXPECT_EQ(run.buttons.size(), 3u);  // Button, Button[1], Chain
  const auto between = std::count_if(run.events.begin(), run.events.end(), [](const replay::Event& e) {
    return e.kind == replay::EventKind::Button && e.between_frames;
  });
  EXPECT_EQ(between, 5);  // frame 5's press and release, frame 60's click, frame 90's press and release

  const Replayed back = play_back(run);
  EXPECT_EQ(back.status, replay::Playback::Status::Matched) << back.parting;
  EXPECT_EQ(back.score, recorded.score);
  // Through the file as well.
  const bl::Result<replay::Replay> decoded = replay::decode(replay::encode(run));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  EXPECT_EQ(play_back(decoded.value()).status, replay::Playback::Status::Matched);
}

TEST(Recording, ATamperedRunIsCaughtWhereItParts) {
  const Played recorded = play(true);
  ASSERT_TRUE(recorded.run);
  const replay::Replay& run = *recorded.run;
  auto first_of = [&](std::function<bool(const replay::Event&)> which) {
    for (std::size_t i = 0; i < run.events.size(); ++i)
      if (which(run.events[i])) return i;
    ADD_FAILURE() << "no such event";
    return std::size_t{0};
  };
  struct Tamper {
    const char* what;
    std::function<void(replay::Replay&)> change;
    std::uint32_t parts_by;  // at this frame at the latest
  };
  const std::size_t drive =
      first_of([](const replay::Event& e) { return e.kind == replay::EventKind::Drive; });
  const std::size_t between = first_of([](const replay::Event& e) { return e.between_frames; });
  const std::size_t back = first_of([](const replay::Event& e) { return e.kind == replay::EventKind::Back; });
  const std::size_t hold = first_of([](const replay::Event& e) { return e.kind == replay::EventKind::Hold; });
  const std::uint32_t end = run.result.frames;
  const Tamper cases[] = {
      {"a drive input", [&](replay::Replay& r) { r.events[drive].drive.steer += 0.01f; },
       run.events[drive].frame + 30},
      // Given in the frame, the press that speeds the game up comes after the frame's time was counted.
      {"a script's press moved into its frame",
       [&](replay::Replay& r) { r.events[between].between_frames = false; }, run.events[between].frame + 30},
      {"the back key", [&](replay::Replay& r) { r.events.erase(r.events.begin() + static_cast<long>(back)); },
       end},
      {"a hold", [&](replay::Replay& r) { r.events.erase(r.events.begin() + static_cast<long>(hold)); }, end},
      {"the cash at the end", [](replay::Replay& r) { r.result.cash_after += 1; }, end},
      {"the last frame", [](replay::Replay& r) { r.result.frames += 5; }, end},
  };
  for (const Tamper& t : cases) {
    SCOPED_TRACE(t.what);
    replay::Replay changed = run;
    t.change(changed);
    const Replayed back_run = play_back(changed);
    EXPECT_EQ(back_run.status, replay::Playback::Status::Parted);
    EXPECT_GT(back_run.parted_at, 0u);
    EXPECT_LE(back_run.parted_at, t.parts_by) << back_run.parting;
    EXPECT_NE(back_run.parting.find("at frame " + std::to_string(back_run.parted_at)), std::string::npos);
  }
}

TEST(Recording, ALevelLeftAndTheGameStoppedEndTheirRuns) {
  Level level;
  std::vector<replay::Replay> runs;
  replay::Recorder recorder(level.world, level.watch(), "test");
  recorder.set_on_finished([&](replay::Replay r) { runs.push_back(std::move(r)); });
  level.world.load_scene("Level");
  level.world.input().set_drive({1, 0, 0});
  level.world.step_frames(10);
  const float score = level.probe()->score();
  level.world.load_scene("Menu");  // left without an end
  level.world.step_frames(3);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].result.outcome, replay::Outcome::Left);
  EXPECT_EQ(runs[0].result.frames, 10u);
  // Found gone in the menu's first frame, it ended as its last frame (the one that asked for the menu)
  // left it, not as nothing.
  EXPECT_GT(score, 0);
  EXPECT_GT(runs[0].result.time_remaining, score);
  level.world.load_scene("Level");
  level.world.step_frames(4);
  EXPECT_TRUE(recorder.recording());
  recorder.finish();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].result.frames, 3u);
  // A run that was left plays back to where it was left.
  const Replayed back = play_back(runs[0]);
  EXPECT_EQ(back.status, replay::Playback::Status::Matched) << back.parting;
}

}  // namespace

TEST(Recording, OnlyPlaysInTheGameThatRecordedIt) {
  const Played recorded = play(true);
  ASSERT_TRUE(recorded.run);
  struct Case {
    const char* what;
    std::function<void(replay::Replay&)> change;
    const char* says;  // "" for playable
  };
  const Case cases[] = {
      {"as recorded", [](replay::Replay&) {}, ""},
      {"another version", [](replay::Replay& r) { r.game_version = "0.0.9"; },
       "recorded by Busline 0.0.9, and this is Busline test"},
      {"other scenes", [](replay::Replay& r) { r.build_order.push_back("Extra"); },
       "other scenes in the build order"},
      {"a scene not there", [](replay::Replay& r) { r.scene = "Nowhere"; },
       "\"Nowhere\" is not in the build order"},
      {"a level not ours", [](replay::Replay& r) { r.level = 11; }, "level 11 is not one of ours"},
      {"a bus not ours", [](replay::Replay& r) { r.bus = 0; }, "bus 0 is not one of ours"},
      {"a control mode not known", [](replay::Replay& r) { r.control_mode = 7; },
       "control mode 7 is unknown"},
  };
  Level level;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replay::Replay r = *recorded.run;
    c.change(r);
    const std::string why = replay::why_not_playable(level.world, r, "test");
    if (*c.says == 0)
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}
