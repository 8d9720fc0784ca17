// Cost of one saved-store write that changes a value: each is its own commit to the WAL.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/core/log.h"
#include "platform/store/store.h"

namespace {

// Owns a directory of its own, so whatever the store writes beside the database goes with it. Each
// benchmark declares it before the store: locals are destroyed in reverse order, so the store is
// gone before its files are removed.
class ScratchFile {
 public:
  ScratchFile() {
    std::random_device random;
    // The process id keeps concurrent runs apart, the random number successive benchmarks within
    // one run.
    dir_ = std::filesystem::temp_directory_path() /
           ("busline-bench-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
  }
  ~ScratchFile() {
    // With an error code a failed removal is ignored; a throw from a destructor would end the
    // process.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path file() const { return dir_ / "progress.db"; }

 private:
  std::filesystem::path dir_;
};

void BM_StoreWriteInt(benchmark::State& state) {
  ScratchFile scratch;
  bl::Store store = bl::Store::open(scratch.file());
  int32_t cash = 0;
  for (auto _ : state) store.set_int("Cash", ++cash);
  if (store.get_int("Cash") != cash) state.SkipWithError("the last write did not read back");
  state.SetItemsProcessed(state.iterations());
}

void BM_StoreWriteFloat(benchmark::State& state) {
  ScratchFile scratch;
  bl::Store store = bl::Store::open(scratch.file());
  float volume = 0.0f;
  // The volume climbs to about 10 over 10000 writes, where neighbouring floats lie about 0.000001
  // apart, so a step of 0.001 still changes the value.
  for (auto _ : state) store.set_float("soundSlider", volume += 0.001f);
  state.SetItemsProcessed(state.iterations());
}

void BM_StoreWriteString(benchmark::State& state) {
  ScratchFile scratch;
  bl::Store store = bl::Store::open(scratch.file());
  const std::string values[] = {"Lock", "Unlock"};
  std::size_t i = 0;
  // Alternates Unlock, Lock, Unlock, so no write repeats the one before it.
  for (auto _ : state) store.set_string("Bus2", values[++i % 2]);
  state.SetItemsProcessed(state.iterations());
}

// The case the cache is for: writing what is already there.
void BM_StoreWriteUnchanged(benchmark::State& state) {
  ScratchFile scratch;
  bl::Store store = bl::Store::open(scratch.file());
  // Stored before timing starts, so even the first timed write finds 890 there.
  store.set_int("Cash", 890);
  for (auto _ : state) store.set_int("Cash", 890);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_StoreWriteInt)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreWriteFloat)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreWriteString)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreWriteUnchanged)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bl::log::set_echo(false);
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the flags it knows; what is left is a mistake.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
