#include "stops/parking_controller.h"

// The stops themselves (zones, passengers, walking) are not in the game yet: a door press has nothing to
// start.
void ParkingController::onclickDoorOpen() {}
