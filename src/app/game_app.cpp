#include "app/game_app.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

#include "busline/version.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "progress/progress.h"

namespace busline {

namespace {

std::atomic<bool> g_stop{false};

extern "C" void on_stop_signal(int) { g_stop.store(true); }

}  // namespace

int run_game(const AppOptions& options) {
  bl::log::info(std::string("Busline ") + BUSLINE_VERSION + (options.headless ? " (headless)" : ""));
  if (!options.headless) bl::log::info("This build has no window yet; running headless");

  bl::Store store = bl::Store::open(options.data_dir / "progress.db");
  if (store.persistent()) bl::log::info("Saved progress: " + store.file().string());
  progress::attach(store);

  int exit_code = 0;
  {
    bl::World world;
    world.app().set_headless(true);
    if (world.scenes().size() == 0) {
      bl::log::warning("The build order holds no scene yet: running empty frames");
    } else if (!world.load_scene_now(0)) {
      exit_code = 1;
    }

    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    if (exit_code == 0) {
      if (options.seconds) {
        // Unpaced: as fast as the machine goes, for scripts and checks.
        const auto frames = static_cast<long long>(std::llround(*options.seconds * 60));
        for (long long i = 0; i < frames && !g_stop.load() && !world.app().quit_requested(); ++i) world.step();
      } else {
        // Paced at the game's 60 frames a second until quit or a stop signal.
        using clock = std::chrono::steady_clock;
        auto next = clock::now();
        const auto frame = std::chrono::nanoseconds(1'000'000'000 / 60);
        while (!g_stop.load() && !world.app().quit_requested()) {
          world.step();
          next += frame;
          if (next < clock::now() - frame * 10) next = clock::now();  // after a stall, don't race to catch up
          std::this_thread::sleep_until(next);
        }
      }
    }
    bl::log::info("Busline stops after " + std::to_string(world.clock().frame_count()) + " frames");
  }
  progress::detach();
  store.flush();
  return exit_code;
}

}  // namespace busline
