#include "app/game_app.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <thread>

#include "app/ad_test_panel.h"
#include "app/autopilot_run.h"
#include "app/game_services.h"
#include "app/register_types.h"
#include "app/replays.h"
#include "autopilot/autopilot.h"
#include "busline/version.h"
#include "platform/ads/ad_networks.h"
#include "platform/audio/audio_backend.h"
#include "platform/vehicle/drag_surface.h"
#ifdef __EMSCRIPTEN__
#include "platform/audio/openal_audio_backend.h"
#else
#include "platform/audio/sdl_audio_backend.h"
#endif
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/script/script_runner.h"
#include "platform/store/store.h"
#include "progress/progress.h"
#include "render/front_end.h"
#include "render/scene_visuals.h"

namespace busline {

namespace {

std::atomic<bool> g_stop{false};

extern "C" void on_stop_signal(int) {
  g_stop.store(true);
}

// Headless play: frames as fast as the machine goes, but paced to the wall clock while a background load
// runs, so the loader's worker gets the time it would have in play.
void play(bl::World& world, double seconds) {
  const long long frames = std::llround(seconds * 60);
  auto last = std::chrono::steady_clock::now();
  for (long long i = 0; i < frames && !g_stop.load() && !world.app().quit_requested(); ++i) {
    if (world.loading()) std::this_thread::sleep_until(last + std::chrono::nanoseconds(1'000'000'000 / 60));
    last = std::chrono::steady_clock::now();
    world.step();
  }
}

}  // namespace

RunKind run_kind(const AppOptions& options, bool window_open) {
  if (!options.replay.empty()) return RunKind::Replay;
  if (options.autopilot && !window_open) return RunKind::AutopilotLines;
  if (!options.script.empty()) return RunKind::Script;
  // No display: what a window would have shown, the autopilot playing, told in lines instead.
  if (!options.headless && !window_open) return RunKind::AutopilotLines;
  if (options.autopilot) return RunKind::Demo;
  return RunKind::Play;
}

bool plays_on_a_copy(RunKind kind, const AppOptions& options) {
  // A replay plays on a store of its own, and leaves the one it was given alone.
  if (kind == RunKind::Replay) return true;
  return (kind == RunKind::AutopilotLines || kind == RunKind::Demo) && !options.data_dir_given;
}

int run_game(const AppOptions& options) {
  bl::log::info("Busline {}{}", BUSLINE_VERSION, (options.headless ? " (headless)" : ""));
  register_all_types();
  bl::render::register_render_commands();
  // The menus show the city behind them: the showroom's bus stands on the lawn of the harbour park,
  // between two of its trees (docs/content.md). Read while the window opens, on a core of its own.
  std::unique_ptr<bl::render::SceneBackdrop::Making> backdrop;
  if (!options.headless)
    backdrop = std::make_unique<bl::render::SceneBackdrop::Making>(options.assets_dir / "city" / "city.json",
                                                                   bl::Vec3{118.25f, 0.17f, 67.5f});

  // The sound device opens ahead of the window, so that its clips are made while the window opens.
  std::unique_ptr<bl::AudioBackend> sound;
  std::string no_sound;  // the device's reason alone: the warning names the sound itself
  auto take_sound = [&](bl::Result<std::unique_ptr<bl::AudioBackend>> opened) {
    if (opened.ok())
      sound = std::move(opened).value();
    else
      no_sound = opened.error().what;
  };
#ifndef __EMSCRIPTEN__
  if (!options.headless) {
    bl::render::FrontEnd::hold_audio();
    take_sound(bl::open_sdl_audio_backend());
  }
#endif

  // The window, unless asked to run headless or no display can be had.
  std::unique_ptr<bl::render::FrontEnd> window;
  if (!options.headless) {
    bl::render::FrontEndOptions window_options;
    window_options.quality = options.quality;
    window_options.width = options.window_width;
    window_options.height = options.window_height;
    window_options.vsync = options.script.empty();  // scripts run their frames as fast as they draw
    bl::Result<std::unique_ptr<bl::render::FrontEnd>> opened = bl::render::FrontEnd::open(window_options);
    if (opened.ok())
      window = std::move(opened).value();
    else
      bl::log::warning(
          "No window can be opened ({}); {}", opened.error().what,
          (options.script.empty() ? "the autopilot plays the levels headless instead" : "running headless"));
  }
  const RunKind kind = run_kind(options, window != nullptr);
  bl::Result<bl::ads::AdConfig> ads = bl::ads::load_ad_config(options.ads_config);
  if (!ads.ok()) {
    bl::log::error("The ad networks' settings were not read: {}", ads.error().message());
    return 1;
  }

  // The autopilot is not the player: what it wins, unlocks and chooses stays out of the player's
  // progress unless --data-dir names a store for it on purpose.
  const bool on_copy = plays_on_a_copy(kind, options);
  bl::Store store = on_copy ? bl::Store::open_copy(options.data_dir / "progress.db")
                            : bl::Store::open(options.data_dir / "progress.db");
  if (on_copy && kind != RunKind::Replay)
    bl::log::info(
        "The autopilot plays on a copy of the saved progress; nothing it does is saved (--data-dir "
        "DIR plays on DIR's store)");
  if (store.persistent()) bl::log::info("Saved progress: {}", store.file().string());

  int exit_code = 0;
  {
    GameServices run_services(store, window.get());
    bl::World world;
    world.app().set_headless(!window);
    bl::set_kerb_drag(world, options.kerb_drag.value_or(bl::kKerbDragByDefault));
    if (window) {
#ifdef __EMSCRIPTEN__
      take_sound(bl::open_openal_audio_backend());  // the browser's Web Audio, under OpenAL
#endif
      if (!sound) bl::log::warning("No sound: {}", no_sound);
    } else {
      sound.reset();  // headless after all: a run without a window makes no sound
    }
    install_systems(world);
    if (window) {
      bl::render::SceneBackdrop& shown = world.state<bl::render::SceneBackdrop>();
      shown.take(std::move(backdrop), [](const bl::Error& e) {
        bl::log::warning("The menus' backdrop is not shown: {}", e.message());
      });
      // Ready before the first frame and the first script line (a preset must not meet a load running).
      shown.items();
    }
    bl::ads::AdNetworks networks(world, std::move(ads).value());
    AdTestPanel panel(world, options.assets_dir / "scenes" / "AdTestPanel.json");
    autopilot::Autopilot pilot(world);
    GameServices world_services(std::move(sound), networks, panel, pilot);
    // Every level played is recorded; the player's own store keeps the runs in DATA_DIR/replays.
    Replays replays(world, store, store.persistent() ? options.data_dir / "replays" : std::filesystem::path(),
                    kind == RunKind::Script                                    ? replay::Driver::Script
                    : kind == RunKind::AutopilotLines || kind == RunKind::Demo ? replay::Driver::Autopilot
                                                                               : replay::Driver::Player);
    bl::ServiceScope replay_service;
    replay_service.set(set_replays, &replays);
    if (window) replays.attach_window(*window, kind != RunKind::Script);
    panel.set_shown(options.ad_test_panel);
    if (window) {
      // F9 in the window shows or hides the ad test panel, as --ad-test-panel does from the start.
      window->on_action("adTestPanel",
                        [&panel](bool down) {
                          if (down) panel.set_shown(!panel.shown());
                          return true;
                        },
                        {"F9"});
    }
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);

    bl::Result<void> order = bl::load_build_order(options.assets_dir / "build.json", world.scenes());
    if (!order.ok()) {
      bl::log::error(order.error().message());
      exit_code = 1;
    } else if (kind == RunKind::Replay) {
      exit_code = run_replay(world, options, window.get(), g_stop, std::cout, std::cerr);
    } else if (kind == RunKind::AutopilotLines) {
      AutopilotRun run{options.levels, options.bus, {}, [] { return !g_stop.load(); }};
      exit_code = run_autopilot(world, pilot, run, std::cout);
    } else if (kind == RunKind::Script) {
      bl::script::FrameHook draw;
      if (window) draw = [&] { window->show_frame(world); };
      exit_code =
          bl::script::run_script_file(world, store, options.script, std::cout, std::cerr, std::move(draw));
    } else {
      if (world.scenes().size() == 0) {
        bl::log::warning("The build order holds no scene yet: running empty frames");
      } else if (kind == RunKind::Demo) {
        // The window's demo: the first level asked for, driven by the autopilot, at the game's own pace.
        progress::choose_level(options.levels.front());
        progress::choose_bus(options.bus);
        pilot.set_enabled(true);
        const std::optional<int> level_scene = world.scenes().index_of("GamePlay");
        if (!level_scene || !world.load_scene_now(*level_scene)) exit_code = 1;
      } else if (!world.load_scene_now(0)) {
        exit_code = 1;
      }
      // The window plays until closed; headless runs stop after their seconds.
      if (exit_code == 0 && window)
        window->play(world, g_stop);
      else if (exit_code == 0)
        play(world, options.seconds);
    }
    bl::log::info("Busline stops after {} frames", world.clock().frame_count());
  }
  window.reset();
  store.flush();
  return exit_code;
}

}  // namespace busline
