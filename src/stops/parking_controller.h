#pragma once
// The stop sequencer: its children are the level's stop zones, switched on one at a time in child order.
// It holds what the zones and the passengers' walkers share while a stop is served.

#include "platform/core/component.h"
#include "platform/core/scene_singleton.h"

namespace busline {

class ParkingController : public bl::Component, public bl::SceneSingleton<ParkingController> {
 public:
  int totalParkingPoints = 0;
  int currntParkingPointCounter = 0;  // child index of the current zone
  int pickParkingPoints = 0;          // children tagged "PickParkingPoints"
  int pickParkingCounter = 0;
  bool pickParkingStart = false;  // the current pick-up zone is armed
  int noOfPickPassangers = 0;     // boarding at the current pick-up stop
  int totalpassangerInBus = 0;
  int passangerCounter = 0;  // walkers of the current stop that have arrived
  bool doorOpenForPickPassangers = false;
  bool dooropenForDropPassangers = false;
  bool GameComplete = false;

  void on_create() override { claim_instance(*this); }
  void start() override;

  void parkingPointActive();
  void onclickDoorOpen();

  // A walker of a path that does not loop reached its end: counts boarding and alighting arrivals, closes
  // the stop at the last one and, after the last stop, tells the level it is served. `driver` is the
  // walker's animation driver, if any.
  void walker_arrived(class MoveAnimator* driver);
  // The walkers' hook (traffic/walker_arrival.h), to the sequencer of the running scene.
  static void on_walker_arrived(class splineMove& walker);

 private:
  void close_stop();
  void finish_boarding();
  void finish_alighting(class MoveAnimator* driver);
};

}  // namespace busline
