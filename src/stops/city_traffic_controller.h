#pragma once
// A city traffic car: follows its own walker's path, and stands while it touches the player's bus.

#include "platform/core/component.h"
#include "stops/bus_contact.h"

class CityTrafficController : public bl::Component {
 public:
  void on_collision_enter(const bl::Contact& contact) override;
  void on_collision_exit(const bl::Contact& contact) override;

 private:
  BusContact bus_;
};
