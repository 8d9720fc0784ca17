/*
 * Pauses the car's splineMove when BusContact reports that a contact with the bus begins, and
 * resumes it when it reports the end.
 */
#include "stops/city_traffic_controller.h"

#include "platform/core/object.h"
#include "stops/spline_move.h"

void CityTrafficController::bus_seen(const bl::Contact& contact) {
  if (!bus_.begins(contact)) return;
  if (auto* walker = object().get_component<splineMove>()) walker->Pause(0);
}

void CityTrafficController::bus_gone(const bl::Contact& contact) {
  if (!bus_.ends(contact)) return;
  if (auto* walker = object().get_component<splineMove>()) walker->Resume();
}
