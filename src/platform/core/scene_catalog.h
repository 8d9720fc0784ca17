#pragma once
// The scenes of the game in build order. Each scene is a builder that makes a detached object tree; the
// world activates the tree when the scene loads. Builders may run on the background loader's thread, so
// they must not touch the world: they only construct objects and components.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/result.h"

namespace bl {

// What a scene builds: its root objects, detached until the world takes them.
using SceneRoots = std::vector<std::unique_ptr<Object>>;

struct SceneBuildContext {
  std::string name;
  int build_index = -1;
  // Fraction 0..1 of the build done; thread-safe. May be left uncalled.
  std::function<void(float)> report_progress;
  // When set, an inactive object that is only an include waits unbuilt (Object::build_deferred) unless
  // its path from the scene's roots ("LevelManager/Level3") is listed here. Unset: all is built.
  std::optional<std::vector<std::string>> build_now;
};

// A builder answers with the roots, or an Error that says what and where (the file and the JSON pointer
// of a scene file).
using SceneBuilder = std::function<Result<SceneRoots>(const SceneBuildContext&)>;

class SceneCatalog {
 public:
  // Appends a scene to the build order; a second scene of the same name replaces the first in place.
  void add(std::string name, SceneBuilder builder);
  void clear() { scenes_.clear(); }

  // What a load of a scene builds at once (SceneBuildContext::build_now), asked on the main thread as
  // each load starts; nullopt, and no plan at all, build everything.
  using BuildPlan = std::function<std::optional<std::vector<std::string>>(std::string_view scene)>;
  void set_plan(BuildPlan plan) { plan_ = std::move(plan); }
  // The builder of the scene at `index` with the plan for it taken now.
  SceneBuilder planned_builder_at(int index) const;

  std::size_t size() const { return scenes_.size(); }
  std::optional<int> index_of(std::string_view name) const;
  const std::string& name_at(int index) const { return scenes_.at(static_cast<std::size_t>(index)).name; }
  const SceneBuilder& builder_at(int index) const {
    return scenes_.at(static_cast<std::size_t>(index)).builder;
  }
  bool contains(int index) const { return index >= 0 && static_cast<std::size_t>(index) < scenes_.size(); }

 private:
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  std::vector<Entry> scenes_;
  BuildPlan plan_;
};

}  // namespace bl
