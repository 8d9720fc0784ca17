#pragma once
// The level set-up: activates the level to play and puts the bus on its start marker. Its children are
// the levels, in order, each inactive when the scene loads; a level's first child is its start marker.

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

}  // namespace busline
