#pragma once
// A scene loading in the background. Progress runs from 0 to 0.9 while the tree is built on the worker
// thread, holds at exactly 0.9 while activation is not allowed, and reads 1 once the scene has been
// activated on the main thread (then done() is true). A scene that fails to build leaves the running
// scene in place: done() turns true with error() set, whether or not activation is allowed, and progress
// stays where it was.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/scene_catalog.h"

namespace bl {

class AsyncLoad {
 public:
  static constexpr float kBuiltProgress = 0.9f;

  AsyncLoad(std::string scene_name, int build_index);
  ~AsyncLoad();
  AsyncLoad(const AsyncLoad&) = delete;
  AsyncLoad& operator=(const AsyncLoad&) = delete;

  const std::string& scene_name() const { return scene_name_; }
  int build_index() const { return build_index_; }
  float progress() const { return progress_.load(); }
  bool done() const { return done_.load(); }
  const std::string& error() const { return error_; }  // read once done()

  bool allow_scene_activation() const { return allow_activation_.load(); }
  void set_allow_scene_activation(bool allow) { allow_activation_.store(allow); }

 private:
  friend class World;

  void start(SceneBuilder builder);
  // A browser build without threads builds the scene here, at the world's first ask after start(): the
  // frame that asked for it is drawn first.
  bool built();
  void build(const SceneBuilder& builder);
  bool build_failed() const { return failed_.load(); }
  Result<SceneRoots> take_result();
  void finish(std::string error);

  std::string scene_name_;
  int build_index_;
  std::atomic<float> progress_{0.0f};
  std::atomic<bool> allow_activation_{true};
  std::atomic<bool> built_{false};
  std::atomic<bool> failed_{false};
  std::atomic<bool> done_{false};
  std::mutex result_mutex_;
  std::optional<Result<SceneRoots>> result_;
  std::string error_;
  std::thread worker_;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  SceneBuilder pending_;
#endif
};

}  // namespace bl
