/*
 * Keeps each finished run, plays the last one back inside the running game, and plays a run from a
 * file for the command line. The recorder hands a run to finished(), which writes it, updates the
 * store and holds it for play_last(); that only queues a copy, and frame_end() starts it. While a
 * replay plays, the recorder is paused and the ad networks are detached, and both are put back
 * whether it ends or is left. run_replay() drives its own Playback apart from this cycle and only
 * marks the Replays object as watching.
 */
#include "app/replays.h"

#include <chrono>
#include <thread>

#include "busline/version.h"
#include "level/game_play_controller.h"
#include "level/game_play_ui_manager.h"
#include "level/level_state.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/script/script_runner.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "progress/progress.h"
#include "render/front_end.h"
#include "replay/best_runs.h"
#include "replay/replay_file.h"

namespace busline {

// Each function looks the singletons up when called and captures nothing, so one watch serves
// across level loads. With no level it answers Left, 0 seconds and no bus.
replay::LevelWatch level_watch() {
  replay::LevelWatch w;
  w.in_level = [] { return LevelState::Instance() != nullptr; };
  w.phase = [] {
    const LevelState* state = LevelState::Instance();
    if (!state) return replay::LevelPhase::Left;
    switch (state->phase()) {
      case LevelPhase::Completed:
        return replay::LevelPhase::Completed;
      case LevelPhase::Failed:
        return replay::LevelPhase::Failed;
      case LevelPhase::Left:
        return replay::LevelPhase::Left;
      default:
        return replay::LevelPhase::Running;
    }
  };
  w.time_remaining = [] {
    const GamePlayController* c = GamePlayController::Instance();
    return c ? c->timeRemaining : 0.0f;
  };
  w.failure_text = [] {
    const GamePlayUIManager* ui = GamePlayUIManager::Instance();
    const bl::Text* text = ui ? ui->gameFailedText.get() : nullptr;
    return text ? text->text : std::string("failed");
  };
  w.bus = []() -> bl::Object* {
    const GamePlayController* c = GamePlayController::Instance();
    return c ? c->currentVehicle.get() : nullptr;
  };
  return w;
}

namespace {

// Not owned. The constructor and destructor leave it alone, so whoever sets it must clear it
// before the object goes.
Replays* g_replays = nullptr;

// The slash keeps pairs apart: level 1 with bus 12 gives "1/12", level 11 with bus 2 gives "11/2".
std::string best_key(int level, int bus) {
  return std::to_string(level) + "/" + std::to_string(bus);
}

// What the window says while a replay plays.
std::string caption(int speed, bool in_game) {
  // Speed 0 means held, and 1 shows no factor: caption(4, false) starts with "Replay ×4" and ends
  // with "Esc quit".
  std::string line = speed == 0   ? "Replay held"
                     : speed == 1 ? "Replay"
                                  : "Replay \u00d7" + std::to_string(speed);
  return line + "   P hold \u00b7 1 2 4 speed \u00b7 Esc " + (in_game ? "leave" : "quit");
}

}  // namespace

Replays* replays() {
  return g_replays;
}
void set_replays(Replays* r) {
  g_replays = r;
}

Replays::Replays(bl::World& world, bl::Store& store, std::filesystem::path folder, replay::Driver driver)
    : world_(world),
      store_(store),
      folder_(std::move(folder)),
      recorder_(world, level_watch(), BUSLINE_VERSION) {
  recorder_.set_driver(driver);
  recorder_.set_on_finished([this](replay::Replay run) { finished(std::move(run)); });
  system_ = world.add_system(bl::SystemPhase::FrameEnd, [this] { frame_end(); });
  replay::set_host(this);
}

Replays::~Replays() {
  // A run under way ends here, while what keeps it is still there.
  recorder_.finish();
  // recorder_ is declared before last_ and bests_, so it is destroyed after them; a run delivered
  // that late would be written into dead members.
  recorder_.set_on_finished({});
  replay::set_host(nullptr);
  world_.remove_system(system_);
  playback_.reset();
  // Set only when a replay was cut short here; one that ended or was left has already put the
  // networks back.
  if (networks_taken_) bl::ads::set_networks(static_cast<bl::ads::AdNetworks*>(networks_));
  if (window_) {
    // The hook captures this object, so it must not outlive it.
    window_->set_before_step({});
    window_->set_speed(1);
    window_->set_caption("");
  }
}

// The order matters: the file is written first because the store notes its name, pruning follows
// once the store knows the new best, and the run is moved into last_ only after its last use.
void Replays::finished(replay::Replay run) {
  std::filesystem::path file;
  if (!folder_.empty()) {
    file = replay::new_replay_path(folder_, run);
    if (bl::Result<void> written = replay::write_file(file, run); !written.ok()) {
      bl::log::warning("Replay: {}", written.error().message());
      // A failed write costs only the file: the store then gets an empty name, and a best run
      // still serves as a ghost from memory.
      file.clear();
    }
  }
  // Only completed runs are scored; the others are still written and can be replayed as the last
  // run.
  if (run.result.outcome == replay::Outcome::Completed) {
    const int stars = replay::stars_in_level(world_, run.result.time_left);
    const bool best = replay::note_completed(store_, run.level, run.bus, run.result.time_left, stars,
                                             file.filename().string());
    if (best) bests_[best_key(run.level, run.bus)] = run;
    if (auto* panel = world_.find_component<replay::RunStars>()) panel->show(stars, best);
  }
  if (!folder_.empty()) replay::prune(folder_, store_);
  last_file_ = file;
  last_ = std::move(run);
}

void Replays::set_watching(bool watching) {
  watching_ = watching;
  recorder_.set_paused(watching);
}

// Copies the run, so it can be played again later. Nothing starts here: frame_end() picks it up.
bool Replays::play_last() {
  if (!last_ || playing()) return false;
  to_play_ = *last_;
  return true;
}

// Tries the best run with this bus, then the level's best. The pointer leads into bests_ and stays
// valid as other keys are added, but a new best under the same key replaces the run behind it.
const replay::Replay* Replays::ghost_run(int level, int bus) {
  std::optional<replay::BestRun> best = replay::best_run(store_, level, bus);
  if (!best) best = replay::best_run(store_, level);
  if (!best) return nullptr;
  // Built from the run found, not from the arguments: asked for level 3 and bus 2, a fallback
  // driven with bus 5 is looked up as "3/5".
  const std::string key = best_key(best->level, best->bus);
  auto it = bests_.find(key);
  // A kept run whose time differs from the store's is out of date, so the file is read instead.
  if (it != bests_.end() && it->second.result.time_left == best->time_left) return &it->second;
  if (best->file.empty() || folder_.empty()) return nullptr;
  bl::Result<replay::Replay> read = replay::read_file(folder_ / best->file);
  if (!read.ok()) {
    bl::log::warning("Replay: the best run's ghost cannot be shown: {}", read.error().message());
    return nullptr;
  }
  return &(bests_[key] = std::move(read).value());
}

void Replays::frame_end() {
  // "Replay over" stays until the player goes on.
  if (window_ && loads_when_over_ >= 0 && world_.scenes_loaded() != loads_when_over_) {
    window_->set_caption("");
    window_->set_speed(1);
    // -1 means no caption is waiting to be cleared. A replay that ended at 7 scene loads keeps its
    // caption until the count changes.
    loads_when_over_ = -1;
  }
  if (playing() && playback_->viewer_pressed_back()) {
    playback_.reset();
    // Dropping the playback loses its status, so this flag is what lets the observation say
    // "left".
    left_early_ = true;
    bl::ads::set_networks(static_cast<bl::ads::AdNetworks*>(networks_));
    networks_taken_ = false;
    recorder_.set_paused(false);
    if (window_) {
      window_->set_caption("");
      window_->set_speed(1);
    }
    world_.load_scene("MainMenu");
    return;
  }
  if (!to_play_) return;
  replay::Replay run = std::move(*to_play_);
  // Moving the run out leaves the optional engaged; without the reset the replay would start again
  // at the next frame end.
  to_play_.reset();
  left_early_ = false;
  recorder_.set_paused(true);
  // No ads while it plays: they would hold the level where the recording was not held.
  networks_ = bl::ads::networks();
  bl::ads::set_networks(nullptr);
  networks_taken_ = true;
  replay::Playback::Options options;
  options.whole_clock = false;
  // True only when the window runs the frames, since the hook set in attach_window() is what calls
  // before_frame().
  options.boundary_hook = window_plays_frames_;
  options.on_over = [this] {
    // The game is the player's again, on the panel the run ended with.
    bl::ads::set_networks(static_cast<bl::ads::AdNetworks*>(networks_));
    networks_taken_ = false;
    recorder_.set_paused(false);
    // A replay shows its stars but never counts as a new best, hence the false.
    if (playback_->result().outcome == replay::Outcome::Completed)
      if (auto* panel = world_.find_component<replay::RunStars>())
        panel->show(replay::stars_in_level(world_, playback_->result().time_left), false);
    if (window_) window_->set_caption("Replay over");
    loads_when_over_ = world_.scenes_loaded();
  };
  // Stored before start(), because on_over and the window's hook both reach the replay through
  // playback_.
  playback_ = std::make_unique<replay::Playback>(world_, level_watch(), std::move(run), options);
  std::string why;
  if (!playback_->start(/*now=*/false, why)) bl::log::warning("Replay: {}", why);
  if (window_) {
    window_->set_speed(1);
    window_->set_caption(caption(1, true));
  }
}

// The window is borrowed and must outlive this object, whose destructor still calls it.
void Replays::attach_window(bl::render::FrontEnd& window, bool plays_frames) {
  window_ = &window;
  window_plays_frames_ = plays_frames;
  window.set_before_step([this] {
    if (playing()) const_cast<replay::Playback*>(playback_.get())->before_frame();
  });
  window.on_action("replayPause",
                   [this](bool down) {
                     if (!playing()) return false;
                     // Any running speed goes to 0, and 0 goes to 1: a replay held at speed 4
                     // resumes at 1.
                     if (down) window_->set_speed(window_->speed() == 0 ? 1 : 0);
                     if (down) window_->set_caption(caption(window_->speed(), true));
                     return true;
                   },
                   {"P"});
  for (int speed : {1, 2, 4}) {
    window.on_action("replaySpeed" + std::to_string(speed),
                     [this, speed](bool down) {
                       if (!playing()) return false;
                       if (down) window_->set_speed(speed);
                       if (down) window_->set_caption(caption(speed, true));
                       return true;
                     },
                     {std::to_string(speed)});
  }
}

void register_replay_observation() {
  // The order of the tests counts: a queued replay reads "playing" even if the one before was
  // left, and "left" is tested before the missing playback, which would otherwise read "none".
  bl::script::add_observation("replay", [](bl::script::ScriptContext&, bl::script::Args&) {
    const Replays* r = replays();
    const replay::Playback* p = r ? r->playback() : nullptr;
    // Asked for and starting at this frame's end counts as playing already.
    const char* word = r && r->replaying()                                ? "playing"
                       : r && r->left_early()                             ? "left"
                       : !p                                               ? "none"
                       : p->status() == replay::Playback::Status::Matched ? "matched"
                                                                          : "parted";
    return bl::script::Observed{bl::Value(std::string(word)), ""};
  });
}

int run_replay(bl::World& world, const AppOptions& options, bl::render::FrontEnd* window,
               const std::atomic<bool>& stop, std::ostream& out, std::ostream& err) {
  bl::Result<replay::Replay> read = replay::read_file(options.replay);
  if (!read.ok()) {
    err << "busline: " << read.error().message() << "\n";
    return 1;
  }
  replay::Replay& run = read.value();
  if (const std::string why = replay::why_not_playable(world, run, BUSLINE_VERSION); !why.empty()) {
    err << "busline: " << options.replay.string() << " cannot be played: " << why << "\n";
    return 1;
  }
  // Set before the playback starts, so the replayed level is not recorded as a new run.
  if (Replays* r = replays()) r->set_watching(true);
  // Copied out because the run is moved into the playback, while the result line at the end still
  // needs them.
  const int level = run.level, bus = run.bus;
  // A check steps the world itself even when there is a window.
  const bool headless = !window || options.check;
  replay::Playback::Options playback_options;
  playback_options.boundary_hook = true;
  replay::Playback playback(world, level_watch(), std::move(run), playback_options);
  std::string why;
  if (!playback.start(/*now=*/true, why)) {
    err << "busline: " << options.replay.string() << " cannot be played: " << why << "\n";
    return 1;
  }
  if (headless) {
    while (!playback.over() && !stop.load()) {
      // Must come before every step; the window branch does the same through its hook.
      playback.before_frame();
      world.step();
      // One departure already decides a check; without it the replay plays on to its end.
      if (options.check && playback.parted_at()) break;
    }
  } else {
    window->set_before_step([&] { playback.before_frame(); });
    window->set_caption(caption(1, false));
    window->on_action("replayPause",
                      [&](bool down) {
                        if (down) window->set_speed(window->speed() == 0 ? 1 : 0);
                        if (down) window->set_caption(caption(window->speed(), false));
                        return true;
                      },
                      {"P"});
    for (int speed : {1, 2, 4})
      window->on_action("replaySpeed" + std::to_string(speed),
                        [&, speed](bool down) {
                          if (down) window->set_speed(speed);
                          if (down) window->set_caption(caption(speed, false));
                          return true;
                        },
                        {std::to_string(speed)});
    // The window plays it at the game's pace; after the end the level goes on as it was left, until the
    // window is closed or Esc is pressed.
    std::atomic<bool> done{false};
    // This system and the before-step hook refer to locals, so both are taken away before
    // returning.
    const int watch = world.add_system(bl::SystemPhase::FrameEnd, [&] {
      if (playback.over()) window->set_caption("Replay over   Esc quit");
      const bool back = playback.viewer_pressed_back() || (playback.over() && world.input().back_pressed());
      done = stop.load() || back;
    });
    window->play(world, done);
    world.remove_system(watch);
    window->set_before_step({});
    window->set_caption("");
  }
  // Printed for a parted replay too, as long as it reached its end.
  if (playback.over()) out << replay::result_line(level, bus, playback.result()) << std::endl;
  if (playback.parted_at()) {
    err << "busline: " << options.replay.string() << ": the replay parted from the recording "
        << playback.parting() << "\n";
    // Parting is reported either way, but fails the run only under a check.
    return options.check ? 1 : 0;
  }
  // Neither parted nor over: it was stopped from outside or left early, which counts as a failure.
  if (!playback.over()) {
    err << "busline: " << options.replay.string() << ": stopped at frame " << playback.frame() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace busline
