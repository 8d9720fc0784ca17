/*
 * Sends a navigation agent round its markers: start() collects them and sets the first
 * destination, and update() picks the next on arrival. Standing for the bus only stops the agent;
 * targetNo stays as it is.
 */
#include "traffic/off_road_traffic_controller.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/navigation/nav_agent.h"

namespace busline {

void OffRoadTrafficController::start() {
  pos.clear();
  for (bl::Object* marker : world().find_all_with_tag("OffRoadPos")) pos.push_back(marker->handle());
  if (auto* agent = object().get_component<bl::NavMeshAgent>()) _agent = agent->handle_as<bl::NavMeshAgent>();
  drive_to_target();
}

// An index without a marker, or a marker that is gone, leaves the agent's destination unchanged.
void OffRoadTrafficController::drive_to_target() {
  bl::NavMeshAgent* agent = _agent.get();
  if (!agent || targetNo < 0 || static_cast<std::size_t>(targetNo) >= pos.size()) return;
  if (bl::Object* marker = pos[static_cast<std::size_t>(targetNo)].get())
    agent->SetDestination(marker->transform().local_position());
}

void OffRoadTrafficController::update() {
  bl::NavMeshAgent* agent = _agent.get();
  if (!agent || agent->pathPending()) return;
  // The agent halts within a hair of its stopping distance; a strict test would wait there for ever.
  constexpr float kArrivalSlack = 0.01f;
  if (!agent->remaining_within(agent->stoppingDistance + kArrivalSlack)) return;
  bl::Vec3 v = agent->velocity();
  // Being near is not enough: an agent that has a path must also have come to rest.
  if (agent->hasPath() && bl::dot(v, v) != 0) return;
  // Runs 0, 1, 2, 3 and back to 0, whatever the number of markers found.
  targetNo = targetNo + 1 < 4 ? targetNo + 1 : 0;
  drive_to_target();
}

void OffRoadTrafficController::stand(bool on) {
  if (bl::NavMeshAgent* agent = _agent.get()) agent->set_is_stopped(on);
}

}  // namespace busline
