#pragma once
// The driven bus's own rules: water and hits fail the level, pedestrians and passengers stop walking
// while the bus touches them, and the seat paths and door are collected for the stops.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"
#include "platform/tween/path_container.h"

class BusFunction : public bl::Component, public bl::SceneSingleton<BusFunction> {
 public:
  int totalwaupoints = 0;                            // seats
  std::vector<bl::Handle<bl::PathContainer>> waypoints;  // seat s walks path s
  int bookedSeat = 0;
  bl::Handle<bl::Object> door;

  void on_create() override { claim_instance(*this); }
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
