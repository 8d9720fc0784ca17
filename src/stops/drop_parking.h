#pragma once
// A drop-off zone: parked like a pick-up zone; the door button lets every passenger on board walk out.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace busline {

class DropParking : public bl::Component {
 public:
  bool frontleft = false;
  bool frontRight = false;
  bool backLeft = false;
  bool backRight = false;
  bool dropParkingStart = false;
  int wheelCounter = 0;
  float tmp = 0;
  std::vector<bl::Handle<bl::Object>> passangers;  // found on board when the doors open

  void update() override;
  void on_trigger_enter(const bl::Contact& contact) override;
  void on_trigger_stay(const bl::Contact& contact) override;
  void on_trigger_exit(const bl::Contact& contact) override;

  void startMoving();
  bl::Routine wait();

 private:
  void restore_bodies();

  bool served_ = false;
  // Passengers walking out with their solid bodies off (they were switched off on board): each gets its
  // body back once its walk has ended, outside the bus, and is a pedestrian like any other from then on.
  std::vector<bl::Handle<bl::Object>> alighting_;
};

}  // namespace busline
