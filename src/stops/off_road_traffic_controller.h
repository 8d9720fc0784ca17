#pragma once
// An off-road car: drives on the navigation mesh from one "OffRoadPos" marker to the next, in a cycle of
// four, and stands while it touches the player's bus, or sees it just ahead through the trigger on its nose.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "stops/bus_contact.h"

namespace bl {
class NavMeshAgent;
}

class OffRoadTrafficController : public bl::Component {
 public:
  std::vector<bl::Handle<bl::Object>> pos;  // the markers
  int targetNo = 0;
  bl::Handle<bl::NavMeshAgent> _agent;

  void start() override;
  void update() override;
  void on_collision_enter(const bl::Contact& contact) override { bus_seen(contact); }
  void on_collision_exit(const bl::Contact& contact) override { bus_gone(contact); }
  void on_trigger_enter(const bl::Contact& contact) override { bus_seen(contact); }
  void on_trigger_exit(const bl::Contact& contact) override { bus_gone(contact); }
  // Whether it stands now because the bus touches it or is just ahead.
  bool stands_for_bus() const { return bus_.touching(); }

 private:
  void bus_seen(const bl::Contact& contact);
  void bus_gone(const bl::Contact& contact);
  void drive_to_target();

  BusContact bus_;
};
