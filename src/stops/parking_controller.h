#pragma once
// The stop sequencer: its children are the level's stop zones, switched on one at a time in child order.
// It holds what the zones and the passengers' walkers share while a stop is served.

#include "platform/core/component.h"
#include "platform/core/scene_singleton.h"

class ParkingController : public bl::Component, public bl::SceneSingleton<ParkingController> {
 public:
  int totalParkingPoints = 0;
  int currntParkingPointCounter = 0;  // child index of the current zone
  int pickParkingPoints = 0;          // children tagged "PickParkingPoints"
  int pickParkingCounter = 0;
  bool pickParkingStart = false;      // the current pick-up zone is armed
  int noOfPickPassangers = 0;         // boarding at the current pick-up stop
  int totalpassangerInBus = 0;
  int passangerCounter = 0;           // walkers of the current stop that have arrived
  bool doorOpenForPickPassangers = false;
  bool dooropenForDropPassangers = false;
  bool GameComplete = false;

  void on_create() override { claim_instance(*this); }
  void start() override;

  void parkingPointActive();
  void onclickDoorOpen();

  // A walker of a path that does not loop reached its end: counts boarding and alighting arrivals, closes
  // the stop at the last one and completes the level after the last stop. `driver` is the walker's
  // animation driver, if any.
  void walker_arrived(class MoveAnimator* driver);
  void complete_level();

 private:
  void close_stop();
  void finish_boarding();
  void finish_alighting(class MoveAnimator* driver);
};

// The bus door's animator and the bus's body, through the driven bus.
void set_bus_door(bool open);
void set_bus_frozen(bool frozen);
