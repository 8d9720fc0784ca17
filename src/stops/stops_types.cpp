#include "stops/stops_types.h"

#include "platform/data/type_registry.h"
#include "stops/parking_controller.h"
#include "stops/spline_move.h"

void register_stops_types(bl::TypeRegistry& registry) {
  registry.add<ParkingController>("ParkingController").operation("onclickDoorOpen", &ParkingController::onclickDoorOpen);
  registry.add<splineMove>("splineMove").operation("Pause", &splineMove::Pause).operation("Resume", &splineMove::Resume);
}
