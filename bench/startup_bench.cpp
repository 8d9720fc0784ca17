// Process start to the main menu's first frame in a window, against a bare SDL + GL program's first
// frame (bench_bare_window), both started afresh each repetition, one after the other, in the same run.
// The game runs `scene MainMenu` as a script in its window: the scene's load frames are drawn as they
// run, and the log's "Busline stops after" line on stderr comes right after the last of them, before
// anything is torn down; the clock stops when that line (the bare program's one line) arrives.
// `menu_ms` / `bare_ms` are those times, `ratio` the one over the other, `*_MiB` each process's peak
// resident memory. Needs a display (xvfb-run); the data directory is a fresh one, so no saved progress
// is read or written.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Started {
  double ms = -1;  // to the line; negative when it never came
  double peak_mib = 0;
  int status = -1;
};

// Starts `argv`, and times from just before the spawn to the first stderr line holding `mark`.
Started start_and_time(const std::vector<std::string>& argv, const std::string& mark) {
  Started result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return result;
  }
  std::string line;
  char c = 0;
  while (read(fds[0], &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.find(mark) != std::string::npos) {
      result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    line.clear();
  }
  while (read(fds[0], &c, 1) == 1) {  // the rest, so the child never blocks on a full pipe
  }
  close(fds[0]);
  rusage usage{};
  wait4(pid, &result.status, 0, &usage);
  result.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  return result;
}

void BM_StartToMenuFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("busline-startup-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / "menu.txt";
  std::ofstream(script) << "scene MainMenu\n";
  const std::vector<std::string> game{BUSLINE_GAME, "--script", script.string(), "--data-dir",
                                      (dir / "data").string()};
  const std::vector<std::string> bare{BUSLINE_BARE_WINDOW};
  double menu_ms = 0, bare_ms = 0, menu_mib = 0, bare_mib = 0;
  for (auto _ : state) {
    const Started b = start_and_time(bare, "first frame");
    const Started m = start_and_time(game, "Busline stops after");
    if (b.ms < 0 || m.ms < 0 || m.status != 0) {
      state.SkipWithError(b.ms < 0 ? "the bare window drew no frame" : "the game did not reach its menu");
      break;
    }
    state.SetIterationTime((b.ms + m.ms) / 1000);
    menu_ms += m.ms, bare_ms += b.ms;
    menu_mib = std::max(menu_mib, m.peak_mib), bare_mib = std::max(bare_mib, b.peak_mib);
  }
  std::filesystem::remove_all(dir);
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["menu_ms"] = menu_ms / n;
  state.counters["bare_ms"] = bare_ms / n;
  state.counters["ratio"] = menu_ms / std::max(1e-9, bare_ms);
  state.counters["menu_MiB"] = menu_mib;
  state.counters["bare_MiB"] = bare_mib;
}
BENCHMARK(BM_StartToMenuFrame)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
