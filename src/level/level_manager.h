#pragma once
// The level set-up: activates the level to play and puts the bus on its start marker. Its children are
// the levels, in order, each inactive when the scene loads; a level's first child is its start marker.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"

namespace busline {

class LevelManager : public bl::Component, public bl::SceneSingleton<LevelManager> {
 public:
  bl::Handle<bl::Object> vehiclePos;  // the current level's start marker

  void on_create() override { claim_instance(*this); }
  void start() override;
};

// What a load of the level scene builds at once: the level and the bus about to be played, by their
// paths from the scene's roots; the other levels and buses wait until something needs them. Any other
// scene is built whole.
std::optional<std::vector<std::string>> level_scene_plan(std::string_view scene);

}  // namespace busline
