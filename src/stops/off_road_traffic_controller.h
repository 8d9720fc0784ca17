#pragma once
// An off-road car: drives on the navigation mesh from one "OffRoadPos" marker to the next, in a cycle of
// four, and stands while it touches the player's bus.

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
  void on_collision_enter(const bl::Contact& contact) override;
  void on_collision_exit(const bl::Contact& contact) override;

 private:
  void drive_to_target();

  BusContact bus_;
};
