/*
 * Plays a recorded run again in the live world and reports whether it came out the same. start
 * puts the recorded saved values, settings and clock in place and loads the scene; from then on
 * one system feeds each frame's recorded input at its beginning, and another compares hashes and
 * looks for the run's end when it finishes. The first difference is kept as the parting, but
 * playback goes on to the end. Events must be sorted by frame, since both cursors only move
 * forward. let_go hands the world back to the player.
 */
#include "replay/playback.h"

#include <bit>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/vehicle/drag_surface.h"
#include "platform/vehicle/vehicle_controls.h"
#include "progress/progress.h"
#include "replay/button_path.h"

namespace replay {

// Returns the first reason found, or an empty string when the replay can play. Nothing in the
// world is changed, so it can be asked before start.
std::string why_not_playable(const bl::World& world, const Replay& r, std::string_view game_version) {
  if (r.game_version != game_version)
    return "it was recorded by Busline " + r.game_version + ", and this is Busline " +
           std::string(game_version) + ": a replay plays on the version that recorded it";
  const bl::SceneCatalog& scenes = const_cast<bl::World&>(world).scenes();
  std::vector<std::string> order;
  for (std::size_t i = 0; i < scenes.size(); ++i) order.push_back(scenes.name_at(static_cast<int>(i)));
  // The whole list must match in order, not just the replay's own scene.
  if (order != r.build_order) return "it was recorded with other scenes in the build order";
  if (!scenes.index_of(r.scene)) return "its scene \"" + r.scene + "\" is not in the build order";
  if (r.level < 1 || r.level > progress::kLevelCount)
    return "its level " + std::to_string(r.level) + " is not one of ours";
  if (r.bus < 1 || r.bus > progress::kBusCount)
    return "its bus " + std::to_string(r.bus) + " is not one of ours";
  if (r.control_mode < 0 || r.control_mode > 3)
    return "its control mode " + std::to_string(r.control_mode) + " is unknown";
  return "";
}

namespace {

// The exact clock is added only when it is not a whole number: 12.5 reads "12 s left (12.500000)",
// while 12.0 reads "12 s left".
std::string describe(const Result& r) {
  std::string out = r.text + ", " + std::to_string(r.time_left) + " s left";
  if (std::bit_cast<std::uint32_t>(static_cast<float>(r.time_left)) !=
      std::bit_cast<std::uint32_t>(r.time_remaining))
    out += " (" + std::to_string(r.time_remaining) + ")";
  return out + ", cash " + std::to_string(r.cash_before) + " -> " + std::to_string(r.cash_after);
}

}  // namespace

struct Playback::State {
  bl::World& world;
  LevelWatch watch;
  Replay replay;
  Options options;
  // The replayed run reads and writes its progress here, which keeps the player's own store out of
  // it.
  bl::Store store = bl::Store::open_in_memory();
  bl::Store* previous_store = nullptr;
  bool kerb_drag_before = bl::kKerbDragByDefault, kerbs_set = false;
  bool attached = false;
  int systems[2] = {0, 0};

  bool started = false;
  bool in_level = false;
  // Value of the world's load counter before the level was asked for; a different count means that
  // the scene has come in.
  int loads_at_start = 0;
  // The world frame that counts as frame 1 of the level.
  std::int64_t first_frame = 0;
  std::int64_t start_flicks = 0;
  Status status = Status::Playing;
  std::string parting;
  std::uint32_t parted_at = 0;
  std::uint32_t last_frame = 0;
  Result result;
  bool viewer_back = false;

  std::size_t next = 0;          // the first event not yet given
  std::size_t next_between = 0;  // the first between-frames press not yet given
  // The last recorded drive, kept between frames because an event is needed only where it changes.
  bl::Input::Drive drive;
  bool held = false;

  State(bl::World& w, LevelWatch lw, Replay r, Options o)
      : world(w), watch(std::move(lw)), replay(std::move(r)), options(o) {}

  // With first_frame at 501, world frame 501 is level frame 1 and 510 is level frame 10.
  std::uint32_t level_frame() const {
    return static_cast<std::uint32_t>(world.clock().frame_count() - first_frame + 1);
  }

  // Keeps the first difference and ignores later ones. It leaves status alone, so the run
  // continues until end or the caller settles it.
  void part(std::uint32_t frame, const std::string& what) {
    if (parted_at) return;
    parted_at = frame;
    parting = "at frame " + std::to_string(frame) + ": " + what;
    // What a script does by hand is not an input: the likeliest reason a script's run parts.
    if (replay.driver == Driver::Script)
      parting += " (a script's call, set, place and prefs are not recorded)";
    bl::log::warning("Replay: {}", parting);
  }

  void press(const Event& e) {
    // Looked up at the moment of the press, because the path can only be followed through objects
    // that exist by then.
    bl::Object* o = resolve(world, replay.buttons[e.button]);
    bl::Button* b = o ? o->get_component<bl::Button>() : nullptr;
    if (!b) {
      part(e.frame, "the button " + to_string(replay.buttons[e.button]) + " is not there");
      return;
    }
    switch (e.edge) {
      case bl::ButtonEdge::Down:
        b->press_down();
        break;
      case bl::ButtonEdge::Up:
        b->release();
        break;
      case bl::ButtonEdge::Click:
        b->click();
        break;
    }
  }

  // The presses a script made before frame `frame` began.
  void give_between(std::uint32_t frame) {
    // Moves its own cursor past what it has given, so asking for the same frame twice does not
    // press twice.
    const auto& events = replay.events;
    while (next_between < events.size() && events[next_between].frame < frame) ++next_between;
    for (; next_between < events.size() && events[next_between].frame == frame; ++next_between) {
      const Event& e = events[next_between];
      if (e.kind == EventKind::Button && e.between_frames) press(e);
    }
  }

  // The level scene came in: at once (a start between frames) or at the end of the frame it was asked in.
  bool level_in() {
    if (!in_level && started && world.scenes_loaded() != loads_at_start) in_level = true;
    return in_level;
  }

  void platform_events() {
    if (status != Status::Playing || !level_in()) return;
    // The devices do not drive a replay: what they queued goes, and the back key only tells the viewer.
    world.input().begin_frame();
    if (world.input().back_pressed()) viewer_back = true;
    const std::uint32_t f = level_frame();
    bool back = false;
    const auto& events = replay.events;
    while (next < events.size() && events[next].frame < f) ++next;
    // next stays at this frame's first event instead of passing it, because frame_end still has to
    // find the same frame's Check events.
    for (std::size_t i = next; i < events.size() && events[i].frame == f; ++i) {
      const Event& e = events[i];
      switch (e.kind) {
        case EventKind::Drive:
          drive = e.drive;
          break;
        // Noted and pressed after the loop, once the frame's drive is set.
        case EventKind::Back:
          back = true;
          break;
        case EventKind::Button:
          if (!e.between_frames) press(e);
          break;
        case EventKind::Hold:
          held = e.on;
          break;
        case EventKind::Check:
          break;
      }
    }
    // Sent every frame, even without a Drive event, since the input was begun afresh above.
    world.input().set_drive(drive);
    if (back) world.input().press_back();
    // An ad or a window out of focus held the level: the level holds the same way for either.
    world.app().set_focused(!held);
  }

  void frame_end() {
    if (!started || status != Status::Playing) return;
    if (!level_in()) {
      // No switch is pending and the level's first frame has come, yet no scene was loaded: the
      // load failed. Before that frame, waiting is normal.
      if (!world.scene_switch_pending() && world.clock().frame_count() >= first_frame) {
        // Frame 0 leaves parted_at at 0, so the status has to be set by hand.
        part(0, "the level scene did not load: " + world.last_load_error());
        status = Status::Parted;
        let_go();
      }
      return;
    }
    const std::uint32_t f = level_frame();
    last_frame = f;
    const auto& events = replay.events;
    // Compared at the frame's end, after the game has stepped. A mismatch at frame 90 is reported
    // with frame 60 as the last good check.
    for (std::size_t i = next; i < events.size() && events[i].frame == f; ++i)
      if (events[i].kind == EventKind::Check && events[i].check != state_check(world, watch, start_flicks))
        part(f,
             "the game's state is not the recording's" +
                 (f > kCheckInterval ? " (it still was at frame " + std::to_string(f - kCheckInterval) + ")"
                                     : std::string()));
    const LevelPhase phase = watch.phase ? watch.phase() : LevelPhase::Running;
    const bool ended = phase != LevelPhase::Running;
    // Stops at the recording's last frame even when the level is still running, so a run that
    // parted cannot go on without input.
    if (ended || f >= replay.result.frames) {
      end(f, phase);
      return;
    }
    // Without a hook, the end of this frame stands in for the gap before the next one. With a
    // hook, before_frame gives these presses.
    if (!options.boundary_hook) give_between(f + 1);
  }

  // Everything is read before let_go, because the cash must come from the replay's store and not
  // from the player's.
  void end(std::uint32_t f, LevelPhase phase) {
    Result& r = result;
    r.frames = f;
    r.outcome = phase == LevelPhase::Completed ? Outcome::Completed
                : phase == LevelPhase::Failed  ? Outcome::Failed
                                               : Outcome::Left;
    r.text = r.outcome == Outcome::Completed ? "completed"
             : r.outcome == Outcome::Failed  ? (watch.failure_text ? watch.failure_text() : "failed")
                                             : "left";
    r.time_remaining = watch.time_remaining ? watch.time_remaining() : 0.0f;
    // Cut towards zero: 12.7 seconds count as 12.
    r.time_left = static_cast<std::int32_t>(r.time_remaining);
    r.cash_after = progress::cash();
    const Result& want = replay.result;
    // The clock is compared bit for bit, without tolerance. time_left is left out because it
    // follows from the clock.
    const bool same =
        r.outcome == want.outcome && r.text == want.text && r.frames == want.frames &&
        std::bit_cast<std::uint32_t>(r.time_remaining) == std::bit_cast<std::uint32_t>(want.time_remaining) &&
        r.cash_before == want.cash_before && r.cash_after == want.cash_after;
    if (!same) {
      const std::string ours = r.outcome == Outcome::Left && phase == LevelPhase::Running
                                   ? "the run reached the recording's last frame, " + describe(r)
                                   : "the run ended " + describe(r);
      part(f, ours + "; the recording ended at frame " + std::to_string(want.frames) + ", " + describe(want));
    }
    // A run that parted on the way stays Parted even if its ending agrees.
    status = parted_at ? Status::Parted : Status::Matched;
    let_go();
    // Called last, when the player's store, kerbs and focus are already back.
    if (options.on_over) options.on_over();
  }

  // Undoes what start changed. The flags keep a second call from restoring the kerbs or the store
  // again.
  void let_go() {
    world.input().set_drive({});
    if (kerbs_set) bl::set_kerb_drag(world, kerb_drag_before), kerbs_set = false;
    world.app().set_focused(true);
    if (attached) {
      if (previous_store)
        progress::attach(*previous_store);
      else
        progress::detach();
      attached = false;
    }
  }
};

Playback::Playback(bl::World& world, LevelWatch watch, Replay replay, Options options)
    : state_(std::make_unique<State>(world, std::move(watch), std::move(replay), options)) {
  // The systems hold this raw pointer; it stays valid because State lives on the heap until the
  // destructor has removed them.
  State* s = state_.get();
  s->systems[0] = world.add_system(bl::SystemPhase::PlatformEvents, [s] { s->platform_events(); });
  s->systems[1] = world.add_system(bl::SystemPhase::FrameEnd, [s] { s->frame_end(); });
}

Playback::~Playback() {
  State& s = *state_;
  // Any other status means that let_go has already run.
  if (s.status == Status::Playing) s.let_go();
  s.world.remove_system(s.systems[0]);
  s.world.remove_system(s.systems[1]);
}

// With `now` the scene is loaded inside this call; otherwise it is only requested. The clock and
// store are set before either, so that the level starts up on the recorded values.
bool Playback::start(bool now, std::string& why_not) {
  State& s = *state_;
  const Replay& r = s.replay;
  // Checked before anything is touched, so this refusal needs no undoing.
  const std::optional<int> index = s.world.scenes().index_of(r.scene);
  if (!index) {
    why_not = "its scene \"" + r.scene + "\" is not in the build order";
    return false;
  }
  for (const SavedValue& v : r.saved) {
    switch (v.kind) {
      case bl::Store::Kind::Int:
        s.store.set_int(v.key, v.i);
        break;
      case bl::Store::Kind::Float:
        s.store.set_float(v.key, v.f);
        break;
      case bl::Store::Kind::String:
        s.store.set_string(v.key, v.s);
        break;
      // The replay's store starts empty, so an absent key stays absent by writing nothing.
      case bl::Store::Kind::Absent:
        break;
    }
  }
  // Must be read before attaching, or the replay's own store would be put back at the end.
  s.previous_store = progress::store();
  progress::attach(s.store);
  s.attached = true;
  bl::set_mobile_control_mode(r.control_mode);
  // The kerbs as they were recorded (none before replays said), the game's own setting back after.
  s.kerb_drag_before = bl::kerb_drag(s.world);
  bl::set_kerb_drag(s.world, r.kerb_drag);
  s.kerbs_set = true;
  s.world.input().set_drive({});

  bl::GameClock& clock = s.world.clock();
  bl::GameClock::State c = r.clock;
  // Keeps the world's running times and frame count and takes the rest of the clock from the
  // recording. Level frames and the hash's time are measured from the start, so the different
  // origin does not matter to them.
  if (!s.options.whole_clock) {
    const bl::GameClock::State now = clock.state();
    c.game_time = now.game_time;
    c.unscaled_time = now.unscaled_time;
    c.frame_count = now.frame_count;
  }
  clock.restore(c);
  s.first_frame = c.frame_count + 1;
  s.start_flicks = c.game_time;
  // Read after attaching, so this is the cash from the recorded saved values.
  s.result.cash_before = progress::cash();
  // Taken before the load, since an immediate load can change the counter within this call.
  s.loads_at_start = s.world.scenes_loaded();
  s.started = true;
  if (now ? !s.world.load_scene_now(*index) : !s.world.load_scene(*index)) {
    why_not = "its scene \"" + r.scene + "\" was not loaded: " + s.world.last_load_error();
    s.status = Status::Parted;
    s.let_go();
    return false;
  }
  return true;
}

void Playback::before_frame() {
  State& s = *state_;
  if (!s.in_level || s.status != Status::Playing) return;
  // The coming frame has not begun, so level_frame still gives the one just finished: after frame
  // 9 this gives the presses for frame 10.
  s.give_between(s.level_frame() + 1);
}

Playback::Status Playback::status() const {
  return state_->status;
}
const std::string& Playback::parting() const {
  return state_->parting;
}
// 0 when nothing parted, and also when the scene failed to load; status tells the two apart.
std::uint32_t Playback::parted_at() const {
  return state_->parted_at;
}
std::uint32_t Playback::frame() const {
  return state_->last_frame;
}
const Result& Playback::result() const {
  return state_->result;
}
const Replay& Playback::replay() const {
  return state_->replay;
}
// Stays true once set. Playback does not stop for it; that is left to the caller.
bool Playback::viewer_pressed_back() const {
  return state_->viewer_back;
}

}  // namespace replay
