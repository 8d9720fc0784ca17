// The menu's frames while the level scene builds in the background: the longest frame matters, since a
// frame over 50 ms is a visible hitch on the loading bar. The argument is the level played: the first
// level, and the last, which also builds a navigation mesh for its off-road cars.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/store/store.h"
#include "progress/progress.h"

namespace {

void BM_MenuFramesWhileTheLevelLoads(benchmark::State& state) {
  bl::log::set_echo(false);
  busline::register_all_types();
  bl::Store store = bl::Store::open_in_memory();
  progress::attach(store);
  progress::choose_level(static_cast<int>(state.range(0)));
  double longest_ms = 0;
  int frames = 0;
  for (auto _ : state) {
    bl::World world;
    busline::install_systems(world);
    if (!bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes()).ok() ||
        !world.load_scene_now(*world.scenes().index_of("MainMenu"))) {
      state.SkipWithError("the menu did not load");
      break;
    }
    world.step_frames(2);
    auto load = world.load_scene_async("GamePlay");
    load->set_allow_scene_activation(false);
    // Frames at the game's pace until the level is built, then the activation frame.
    while (load->progress() < bl::AsyncLoad::kBuiltProgress) {
      auto t0 = std::chrono::steady_clock::now();
      world.step();
      auto t1 = std::chrono::steady_clock::now();
      longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(t1 - t0).count());
      ++frames;
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    load->set_allow_scene_activation(true);
    auto t0 = std::chrono::steady_clock::now();
    world.step();
    longest_ms = std::max(
        longest_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["longest_frame_ms"] = longest_ms;
  state.counters["frames_while_loading"] = frames;
  progress::detach();
}
BENCHMARK(BM_MenuFramesWhileTheLevelLoads)->Arg(1)->Arg(10)->Iterations(5)->Unit(benchmark::kMillisecond);

// Loading "GamePlay" at once (built and activated), against reading and parsing the files a level needs:
// the scene, the city, the chosen level and the chosen bus. `levels_built` and `buses_built` count the
// level and bus objects the scene was built with; `first_load_ms` is the process's first load alone.
void BM_LoadGamePlay(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int level = static_cast<int>(state.range(0));
  bl::log::set_echo(false);
  busline::register_all_types();
  bl::Store store = bl::Store::open_in_memory();
  progress::attach(store);
  progress::choose_level(level);
  progress::choose_bus(1);
  double load_ms = 0, parse_ms = 0, first_ms = -1;
  int levels = 0, buses = 0;
  for (auto _ : state) {
    bl::World world;
    busline::install_systems(world);
    if (!bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes()).ok()) {
      state.SkipWithError("no build order");
      break;
    }
    const auto t0 = Clock::now();
    if (!world.load_scene_now(*world.scenes().index_of("GamePlay"))) {
      state.SkipWithError("the level scene did not load");
      break;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    load_ms += ms;
    if (first_ms < 0) first_ms = ms;
    levels = buses = 0;
    // Built ones only: the others stand in as empty objects until they are needed.
    if (bl::Object* holder = world.find("vehicles"))
      for (const auto& c : holder->children())
        buses += c->name().starts_with("Bus") && !c->deferred() ? 1 : 0;
    if (bl::Object* holder = world.find("LevelManager"))
      for (const auto& c : holder->children())
        levels += c->name().starts_with("Level") && !c->deferred() ? 1 : 0;
    const auto t1 = Clock::now();
    for (const std::string& file :
         {std::string("scenes/GamePlay.json"), std::string("city/city.json"),
          "levels/level" + std::to_string(level) + ".json", std::string("buses/bus1.json")}) {
      std::ifstream in(BUSLINE_ASSETS_DIR "/" + file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      benchmark::DoNotOptimize(nlohmann::json::parse(text.str()).size());
    }
    parse_ms += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["load_ms"] = load_ms / n;
  // The process's first load also builds each waiting level and bus once to check its data.
  state.counters["first_load_ms"] = first_ms;
  state.counters["parse_ms"] = parse_ms / n;
  state.counters["ratio"] = load_ms / parse_ms;
  state.counters["levels_built"] = levels;
  state.counters["buses_built"] = buses;
  progress::detach();
}
BENCHMARK(BM_LoadGamePlay)->Arg(1)->Arg(10)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
