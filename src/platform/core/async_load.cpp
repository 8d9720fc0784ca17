/*
 * Builds a scene apart from the running one and holds the result until it is taken. start() runs
 * build() on a worker thread or, in a browser build without threads, leaves the builder for the
 * first built() call. take_result() then moves the result out, and finish() publishes the outcome
 * through done_.
 */
#include "platform/core/async_load.h"

#include <algorithm>
#include <exception>

namespace bl {

AsyncLoad::AsyncLoad(std::string scene_name, int build_index)
    : scene_name_(std::move(scene_name)), build_index_(build_index) {}

AsyncLoad::~AsyncLoad() {
  if (worker_.joinable()) worker_.join();
}

void AsyncLoad::start(SceneBuilder builder) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  pending_ = std::move(builder);
#else
  worker_ = std::thread([this, builder = std::move(builder)] { build(builder); });
#endif
}

bool AsyncLoad::built() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  if (pending_) {
    SceneBuilder builder = std::move(pending_);
    pending_ = nullptr;
    build(builder);
  }
#endif
  return built_.load();
}

void AsyncLoad::build(const SceneBuilder& builder) {
  SceneBuildContext ctx;
  ctx.name = scene_name_;
  ctx.build_index = build_index_;
  ctx.report_progress = [this](float f) {
    // Never backwards, and never past the held value: only activation makes it 1.
    float p = std::clamp(f, 0.0f, 1.0f) * kBuiltProgress;
    float old = progress_.load();
    // A failed exchange reloads old, so the loop ends once p is stored or progress is already as
    // high. A report of 0.5 gives p = 0.45.
    while (p > old && !progress_.compare_exchange_weak(old, p)) {
    }
  };
  std::optional<Result<SceneRoots>> made;
  try {
    made.emplace(builder(ctx));
  } catch (const std::exception& e) {
    made.emplace(Error{"scene \"" + scene_name_ + "\" could not be built: " + e.what(), {}});
  }
  {
    std::lock_guard lock(result_mutex_);
    result_ = std::move(made);
  }
  if (result_->ok())
    progress_.store(kBuiltProgress);
  else
    failed_.store(true);
  // Stored last, so a thread that reads true also sees the result and failed_ as set above.
  built_.store(true);
}

Result<SceneRoots> AsyncLoad::take_result() {
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(result_mutex_);
  Result<SceneRoots> b = std::move(*result_);
  result_.reset();
  return b;
}

void AsyncLoad::finish(std::string error) {
  error_ = std::move(error);
  if (error_.empty()) progress_.store(1.0f);
  done_.store(true);
}

}  // namespace bl
