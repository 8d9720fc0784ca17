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

std::optional<int> SceneCatalog::index_of(std::string_view name) const {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace bl
