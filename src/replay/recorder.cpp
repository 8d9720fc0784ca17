#include "replay/recorder.h"

#include "replay/button_path.h"

#include <bit>
#include <ctime>
#include <optional>

#include "platform/ads/ad_networks.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/vehicle/drag_surface.h"
#include "platform/vehicle/vehicle_controls.h"
#include "progress/progress.h"

namespace replay {

namespace {

bool same(const bl::Input::Drive& a, const bl::Input::Drive& b) {
  return std::bit_cast<std::uint32_t>(a.throttle) == std::bit_cast<std::uint32_t>(b.throttle) &&
         std::bit_cast<std::uint32_t>(a.steer) == std::bit_cast<std::uint32_t>(b.steer) &&
         std::bit_cast<std::uint32_t>(a.brake) == std::bit_cast<std::uint32_t>(b.brake);
}

std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::vector<SavedValue> saved_values() {
  std::vector<SavedValue> out;
  bl::Store* store = progress::store();
  if (!store) return out;
  for (const std::string& key : store->keys()) {
    SavedValue v;
    v.key = key;
    v.kind = store->kind_of(key);
    switch (v.kind) {
      case bl::Store::Kind::Int:
        v.i = store->get_int(key);
        break;
      case bl::Store::Kind::Float:
        v.f = store->get_float(key);
        break;
      case bl::Store::Kind::String:
        v.s = store->get_string(key);
        break;
      case bl::Store::Kind::Absent:
        continue;
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace

struct Recorder::State : bl::InputTap {
  bl::World& world;
  LevelWatch watch;
  std::string version;
  Driver driver = Driver::Player;
  std::function<void(Replay)> on_finished;
  bool paused = false;
  int systems[2] = {0, 0};

  // What the last frame end saw.
  std::int64_t ended_frame = 0;
  int seen_loads = 0;

  // The run under way.
  std::optional<Replay> run;
  std::int64_t first_frame = 0;  // the clock's frame count at the level's frame 1
  bl::Input::Drive drive;
  bool held = false;
  std::vector<bl::Handle<bl::Object>> level_roots;
  float last_time_remaining = 0;
  std::int32_t last_cash = 0;

  State(bl::World& w, LevelWatch lw, std::string v) : world(w), watch(std::move(lw)), version(std::move(v)) {
    seen_loads = world.scenes_loaded();
  }

  bool in_frame() const { return world.clock().frame_count() != ended_frame; }
  std::uint32_t level_frame() const {
    return static_cast<std::uint32_t>(world.clock().frame_count() - first_frame + 1);
  }

  void check_start() {
    if (paused) return;
    const int loads = world.scenes_loaded();
    if (loads == seen_loads) return;
    seen_loads = loads;
    if (run) end_run(Outcome::Left, last_frame(), /*gone=*/true);
    if (watch.in_level && watch.in_level()) begin_run();
  }

  std::uint32_t last_frame() const {
    // Between frames (or in the frame that brought the next scene) the run's last frame is the one that
    // ended last.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(0, ended_frame - first_frame + 1));
  }

  void begin_run() {
    Replay r;
    r.game_version = version;
    for (std::size_t i = 0; i < world.scenes().size(); ++i)
      r.build_order.push_back(world.scenes().name_at(static_cast<int>(i)));
    r.scene = world.scene_name();
    r.recorded_at = local_time_now();
    r.driver = driver;
    r.level = progress::current_level();
    r.bus = progress::current_bus();
    r.control_mode = bl::mobile_control_mode();
    r.kerb_drag = bl::kerb_drag(world);
    // A background load comes in at the start of a frame, after the clock moved; a switch asked for, at
    // the end of the frame that asked. Either way the level's first frame starts from the boundary
    // before it (the level's creation steps do not read the clock).
    r.clock = in_frame() ? world.clock().state_before_frame() : world.clock().state();
    r.saved = saved_values();
    r.result.cash_before = progress::cash();
    last_cash = r.result.cash_before;
    last_time_remaining = watch.time_remaining ? watch.time_remaining() : 0.0f;
    first_frame = r.clock.frame_count + 1;
    drive = {};
    held = false;
    level_roots.clear();
    for (bl::Object* root : world.roots())
      if (!root->persistent()) level_roots.push_back(root->handle());
    run = std::move(r);
  }

  // `gone`: the next scene came in already, and the run ended as its last frame left it.
  void end_run(Outcome outcome, std::uint32_t frame, bool gone = false) {
    Replay r = std::move(*run);
    run.reset();
    r.result.outcome = outcome;
    r.result.frames = frame;
    r.result.time_remaining = gone || !watch.time_remaining ? last_time_remaining : watch.time_remaining();
    r.result.time_left = static_cast<std::int32_t>(r.result.time_remaining);
    r.result.cash_after = gone ? last_cash : progress::cash();
    r.result.text = outcome == Outcome::Completed ? "completed"
                    : outcome == Outcome::Failed  ? (watch.failure_text ? watch.failure_text() : "failed")
                                                  : "left";
    // Events of a frame the run did not get to (a press between the last frame and a scene switch).
    std::erase_if(r.events, [&](const Event& e) { return e.frame > frame; });
    if (on_finished) on_finished(std::move(r));
  }

  void add(Event e) { run->events.push_back(e); }

  // --- InputTap ---
  void frame_input(const bl::Input& input) override {
    check_start();
    if (!run) return;
    const std::uint32_t f = level_frame();
    if (!same(input.drive(), drive)) {
      drive = input.drive();
      Event e;
      e.frame = f;
      e.kind = EventKind::Drive;
      e.drive = drive;
      add(e);
    }
    if (input.back_pressed()) {
      Event e;
      e.frame = f;
      e.kind = EventKind::Back;
      add(e);
    }
  }

  void button(const bl::Object& button, bl::ButtonEdge edge, bool nested) override {
    check_start();
    if (!run || nested) return;
    // Only the level's own buttons: an ad's close button or a test panel is not the level's input (what
    // an ad does to the level is its hold).
    const bl::Object* root = &button;
    while (root->parent()) root = root->parent();
    bool ours = false;
    for (const auto& h : level_roots) ours = ours || h.get() == root;
    if (!ours) return;
    ButtonPath path = path_of(world, button);
    std::uint32_t index = 0;
    while (index < run->buttons.size() && run->buttons[index] != path) ++index;
    if (index == run->buttons.size()) run->buttons.push_back(std::move(path));
    Event e;
    e.kind = EventKind::Button;
    e.button = index;
    e.edge = edge;
    e.between_frames = !in_frame();
    e.frame = e.between_frames ? level_frame() + 1 : level_frame();
    add(e);
  }

  // --- the frame's end ---
  void frame_end() {
    check_start();
    ended_frame = world.clock().frame_count();
    if (!run) return;
    const std::uint32_t f = level_frame();
    const bl::ads::AdNetworks* ads = bl::ads::networks();
    const bool now_held = (ads && ads->shown_ad()) || !world.app().focused();
    if (now_held != held) {
      held = now_held;
      Event e;
      e.frame = f;
      e.kind = EventKind::Hold;
      e.on = held;
      add(e);
    }
    if (f % kCheckInterval == 0) {
      Event e;
      e.frame = f;
      e.kind = EventKind::Check;
      e.check = state_check(world, watch, run->clock.game_time);
      add(e);
    }
    // The ghost's poses go by game time, so that it stands still while the player's game does.
    const bl::Flicks since = world.clock().game_flicks() - run->clock.game_time;
    while (static_cast<bl::Flicks>(run->ghost.size()) * run->ghost_interval * bl::kFrameFlicks <= since)
      run->ghost.push_back(bus_pose(watch));
    last_time_remaining = watch.time_remaining ? watch.time_remaining() : 0.0f;
    last_cash = progress::cash();
    const LevelPhase phase = watch.phase ? watch.phase() : LevelPhase::Running;
    if (phase == LevelPhase::Completed)
      end_run(Outcome::Completed, f);
    else if (phase == LevelPhase::Failed)
      end_run(Outcome::Failed, f);
    else if (phase == LevelPhase::Left)
      end_run(Outcome::Left, f);
  }
};

Recorder::Recorder(bl::World& world, LevelWatch watch, std::string game_version)
    : state_(std::make_unique<State>(world, std::move(watch), std::move(game_version))) {
  State* s = state_.get();
  world.input().set_tap(s);
  s->systems[0] = world.add_system(bl::SystemPhase::PlatformEvents, [s] { s->check_start(); });
  s->systems[1] = world.add_system(bl::SystemPhase::FrameEnd, [s] { s->frame_end(); });
}

Recorder::~Recorder() {
  finish();
  if (state_->world.input().tap() == state_.get()) state_->world.input().set_tap(nullptr);
  state_->world.remove_system(state_->systems[0]);
  state_->world.remove_system(state_->systems[1]);
}

void Recorder::set_driver(Driver driver) {
  state_->driver = driver;
}
void Recorder::set_on_finished(std::function<void(Replay)> on_finished) {
  state_->on_finished = std::move(on_finished);
}

void Recorder::set_paused(bool paused) {
  State& s = *state_;
  s.paused = paused;
  s.run.reset();
  // What comes in while paused is not ours: start afresh from the next scene.
  s.seen_loads = s.world.scenes_loaded();
}

bool Recorder::recording() const {
  return state_->run.has_value();
}

void Recorder::finish() {
  State& s = *state_;
  if (s.run) s.end_run(Outcome::Left, s.last_frame());
}

}  // namespace replay
