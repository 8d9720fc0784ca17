// The autopilot playing all ten levels headless with bus 1: how many times faster than real time the
// game runs (game seconds per wall second) and the process's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/autopilot_run.h"
#include "app/register_types.h"
#include "autopilot/autopilot.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/store/store.h"
#include "progress/progress.h"

namespace {

namespace fs = std::filesystem;

// Each iteration is one full run: a new database, a new world, then all ten levels in order. The
// totals gathered in the loop become the counters after it.
void BM_AutopilotAllLevels(benchmark::State& state) {
  bl::log::set_echo(false);
  busline::register_all_types();
  // The process id keeps two runs at the same time from sharing a database directory.
  const fs::path dir = fs::temp_directory_path() / ("busline-autopilot-bench-" + std::to_string(getpid()));
  double game_seconds = 0;
  int completed = 0;
  for (auto _ : state) {
    // Emptying the directory first means no saved progress carries over into the run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    bl::Store store = bl::Store::open(dir / "progress.db");
    progress::attach(store);
    {
      // This inner block ends the pilot and the world before progress is detached from the store.
      bl::World world;
      busline::install_systems(world);
      if (!bl::load_build_order(fs::path(BUSLINE_ASSETS_DIR) / "build.json", world.scenes()).ok()) {
        state.SkipWithError("no build order");
        progress::detach();
        break;
      }
      autopilot::Autopilot pilot(world);
      std::ostringstream out;
      const auto results =
          busline::play_levels(world, pilot, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, {}, {}}, out);
      for (const auto& r : results) completed += r.completed ? 1 : 0;
      // Counts 60 frames to a game second, so 3600 frames add 60.
      game_seconds += static_cast<double>(world.clock().frame_count()) / 60.0;
    }
    progress::detach();
  }
  fs::remove_all(dir);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // kIsRate divides by elapsed time, which UseRealTime below makes wall time: 1200 game seconds in
  // 40 give 30.
  state.counters["game_s_per_wall_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
  state.counters["levels_completed"] = benchmark::Counter(completed, benchmark::Counter::kAvgIterations);
  // Linux gives ru_maxrss in KiB.
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_AutopilotAllLevels)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
