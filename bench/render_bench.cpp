// One drawn frame of level 10 at 1280 x 720 under the software renderer (Mesa llvmpipe, in Xvfb or
// SDL's offscreen driver), per quality level, reported as a share of a 16.7 ms display frame. The frame
// is the one driven: the objective closed, so the HUD, the minimap and the on-screen controls are all
// up. `baseline_ms` is a clear and a swap of the same window and nothing else, `ratio` the level's frame
// over it. `cpu_ms` is the process's CPU time per frame, the raster threads' included: on a busy machine
// it moves less than the wall clock does.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/script/script_runner.h"
#include "platform/store/store.h"
#include "progress/progress.h"
#include "render/front_end.h"

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What a frame costs at the least: the window's own framebuffer cleared, the GL finished, the buffers
// swapped. Not the game's renderer, so none of its fixed costs hide in the baseline.
void clear_and_swap(std::pair<int, int> size) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.first, size.second);
  glClearColor(0.62f, 0.77f, 0.92f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
  SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
}

void BM_RenderLevelFrame(benchmark::State& state) {
  bl::log::set_echo(false);
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  busline::register_all_types();
  bl::Store store = bl::Store::open_in_memory();
  progress::attach(store);
  progress::choose_level(10);  // the biggest level: the most to draw
  {
    bl::render::FrontEndOptions options;
    options.vsync = false;
    options.quality = static_cast<int>(state.range(0));
    bl::Result<std::unique_ptr<bl::render::FrontEnd>> opened = bl::render::FrontEnd::open(options);
    if (!opened.ok()) {
      state.SkipWithError(("no window: " + opened.error().what).c_str());
      progress::detach();
      return;
    }
    const std::unique_ptr<bl::render::FrontEnd> window = std::move(opened).value();
    bl::World world;
    busline::install_systems(world);
    if (!bl::load_build_order(BUSLINE_ASSETS_DIR "/build.json", world.scenes()).ok() ||
        !world.load_scene_now(*world.scenes().index_of("GamePlay"))) {
      state.SkipWithError("the level scene did not load");
      progress::detach();
      return;
    }
    world.step_frames(2);
    std::ostringstream out, err;
    if (bl::script::run_script(world, store, "press @GamePlayUIManager.OnClickOkObjectiveBtn\nframes 2\n",
                               "bench.txt", out, err) != 0) {
      state.SkipWithError(("the objective did not close: " + err.str()).c_str());
      progress::detach();
      return;
    }
    window->draw_now(world);  // the first frame compiles the shaders, which is not what a frame costs
    double total_ms = 0;
    const double cpu_start = cpu_seconds();
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      window->draw_now(world);  // ends with glFinish, so the GPU's (here the CPU's) work is counted
      total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    const double frame_ms = total_ms / frames;
    state.counters["share_of_16.7ms"] = frame_ms / (1000.0 / 60);
    state.counters["frame_ms"] = frame_ms;
    state.counters["cpu_ms"] = (cpu_seconds() - cpu_start) * 1000 / frames;
    clear_and_swap(window->size());
    constexpr int kBare = 30;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBare; ++i) clear_and_swap(window->size());
    const double bare_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kBare;
    state.counters["baseline_ms"] = bare_ms;
    state.counters["ratio"] = frame_ms / bare_ms;
  }
  progress::detach();
}
BENCHMARK(BM_RenderLevelFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
