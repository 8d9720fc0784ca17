#pragma once
// A pick-up zone: the bus parks in it facing its forward direction with all four wheels inside while the
// parking bar fills; then the door button lets waiting passengers walk to free seats.

#include "platform/core/component.h"

namespace busline {

class PickParking : public bl::Component {
 public:
  bool frontleft = false;
  bool frontRight = false;
  bool backLeft = false;
  bool backRight = false;
  int wheelCounter = 0;
  float tmp = 0;       // parking progress, 0 to 1
  int passangers = 0;  // waiting here
  int fillSeats = 0;   // the first seat a boarding passenger takes
  int vacantSeats = 0;

  void start() override;
  void update() override;
  void on_trigger_enter(const bl::Contact& contact) override;
  void on_trigger_stay(const bl::Contact& contact) override;
  void on_trigger_exit(const bl::Contact& contact) override;

  void passangersStartMoving();
  bl::Routine wait();

 private:
  void parking_complete();
};

}  // namespace busline
