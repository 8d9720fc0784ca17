#pragma once
// An off-road car: drives on the navigation mesh from one "OffRoadPos" marker to the next, in a cycle of
// four, and stands for the bus (stands_for_bus.h).

#include <vector>

#include "platform/core/handle.h"
#include "traffic/stands_for_bus.h"

namespace bl {
class NavMeshAgent;
}

namespace busline {

class OffRoadTrafficController : public StandsForBus {
 public:
  std::vector<bl::Handle<bl::Object>> pos;  // the markers
  int targetNo = 0;
  bl::Handle<bl::NavMeshAgent> _agent;

  void start() override;
  void update() override;

 protected:
  void stand(bool on) override;

 private:
  void drive_to_target();
};

}  // namespace busline
