#pragma once
// A city traffic car: follows its own walker's path, and stands while it touches the player's bus, or
// sees it just ahead through the trigger on its nose.

#include "platform/core/component.h"
#include "stops/bus_contact.h"

class CityTrafficController : public bl::Component {
 public:
  void on_collision_enter(const bl::Contact& contact) override { bus_seen(contact); }
  void on_collision_exit(const bl::Contact& contact) override { bus_gone(contact); }
  void on_trigger_enter(const bl::Contact& contact) override { bus_seen(contact); }
  void on_trigger_exit(const bl::Contact& contact) override { bus_gone(contact); }
  // Whether it stands now because the bus touches it or is just ahead.
  bool stands_for_bus() const { return bus_.touching(); }

 private:
  void bus_seen(const bl::Contact& contact);
  void bus_gone(const bl::Contact& contact);

  BusContact bus_;
};
