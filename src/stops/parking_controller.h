#pragma once
// The stop sequencer of a level: the scene singleton that owns the order of the level's stops. The door
// button reaches it through `Instance`.

#include "platform/core/component.h"
#include "platform/core/scene_singleton.h"

class ParkingController : public bl::Component, public bl::SceneSingleton<ParkingController> {
 public:
  void on_create() override { claim_instance(*this); }
  // Starts the current stop's passengers and opens the bus door.
  void onclickDoorOpen();
};
