#pragma once
// What the stops need of the driven bus: its seats, the footpath to each, how many are taken, and its
// door. The level's bus component (BusFunction) is one and says so when it takes the wheel; the stops
// reach it through StopBus::driven() and never name the level's class.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/tween/path_container.h"

namespace busline {

class StopBus : public bl::Component {
 public:
  int totalwaupoints = 0;                                // seats
  std::vector<bl::Handle<bl::PathContainer>> waypoints;  // seat s walks path s
  int bookedSeat = 0;
  bl::Handle<bl::Object> door;

  // The bus being driven, or nullptr; reads empty once its scene is gone.
  static StopBus* driven() { return driven_.get(); }

 protected:
  void drive() { driven_ = handle_as<StopBus>(); }

 private:
  static inline bl::Handle<StopBus> driven_;
};

// The bus door's animator ("OpenDoor", "Direction") and the bus's body, through the driven bus.
void set_bus_door(bool open);
void set_bus_frozen(bool frozen);

}  // namespace busline
