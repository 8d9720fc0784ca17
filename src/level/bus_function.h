#pragma once
// The driven bus's own rules: water and hits fail the level, pedestrians and passengers stop walking
// while the bus touches them, and the seat paths and door are collected for the stops.

#include <vector>

#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"
#include "stops/stop_bus.h"

namespace busline {

// The seats, their paths, the booked count and the door are StopBus's: the stops read and write them.
class BusFunction : public StopBus, public bl::SceneSingleton<BusFunction> {
 public:
  void on_create() override {
    if (claim_instance(*this)) drive();
  }
  void start() override;
  void on_trigger_enter(const bl::Contact& contact) override;
  void on_trigger_exit(const bl::Contact& contact) override;
  void on_collision_enter(const bl::Contact& contact) override;

 private:
  // The bus and a walker touch through several colliders at once (the bus's body, trigger and wheels;
  // the walker's body and its reach trigger on a child): counted per walker, it walks on when the last
  // of those contacts ends.
  struct Touch {
    bl::Handle<bl::Object> walker;
    int contacts = 0;
  };
  std::vector<Touch> touching_;
  Touch& touch_of(bl::Object& walker);
};

}  // namespace busline
