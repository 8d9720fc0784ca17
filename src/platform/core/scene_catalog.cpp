/*
 * Keeps scene builders in build order and finds them by name or index; a load gets its builder
 * with the current build plan bound in.
 */
#include "platform/core/scene_catalog.h"

namespace bl {

void SceneCatalog::add(std::string name, SceneBuilder builder) {
  for (Entry& e : scenes_)
    if (e.name == name) {
      e.builder = std::move(builder);
      return;
    }
  scenes_.push_back({std::move(name), std::move(builder)});
}

SceneBuilder SceneCatalog::planned_builder_at(int index) const {
  const Entry& e = scenes_.at(static_cast<std::size_t>(index));
  std::optional<std::vector<std::string>> plan = plan_ ? plan_(e.name) : std::nullopt;
  if (!plan) return e.builder;
  // The lambda holds its own copies of builder and plan, so a worker can run it without reading
  // the catalog.
  return [builder = e.builder, plan = std::move(*plan)](const SceneBuildContext& context) {
    SceneBuildContext planned = context;
    planned.build_now = plan;
    return builder(planned);
  };
}

std::optional<int> SceneCatalog::index_of(std::string_view name) const {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace bl
