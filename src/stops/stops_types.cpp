/*
 * Makes the three stop components known to a type registry by name, with the fields and operations
 * it may reach, and then connects walker arrivals to the sequencer. Each string is spelled like
 * its member, but the two are separate: renaming a member leaves the registered name as it was.
 */
#include "stops/stops_types.h"

#include "platform/data/type_registry.h"
#include "stops/drop_parking.h"
#include "stops/parking_controller.h"
#include "stops/pick_parking.h"
#include "traffic/walker_arrival.h"

namespace busline {

void register_stops_types(bl::TypeRegistry& registry) {
  // Much of this is running state rather than setup. ParkingController::start() adds the tagged
  // children to whatever pickParkingPoints holds, so that field has to begin at 0 for a true
  // count.
  registry.add<ParkingController>("ParkingController")
      .field("totalParkingPoints", &ParkingController::totalParkingPoints)
      .at_least(0)
      .field("currntParkingPointCounter", &ParkingController::currntParkingPointCounter)
      .field("pickParkingPoints", &ParkingController::pickParkingPoints)
      .field("pickParkingCounter", &ParkingController::pickParkingCounter)
      .field("pickParkingStart", &ParkingController::pickParkingStart)
      .field("noOfPickPassangers", &ParkingController::noOfPickPassangers)
      .field("totalpassangerInBus", &ParkingController::totalpassangerInBus)
      .at_least(0)
      .field("passangerCounter", &ParkingController::passangerCounter)
      .field("doorOpenForPickPassangers", &ParkingController::doorOpenForPickPassangers)
      .field("dooropenForDropPassangers", &ParkingController::dooropenForDropPassangers)
      .field("GameComplete", &ParkingController::GameComplete)
      .operation("parkingPointActive", &ParkingController::parkingPointActive)
      .operation("onclickDoorOpen", &ParkingController::onclickDoorOpen);

  // Values given to passangers and wheelCounter do not outlast PickParking::start(), which sets
  // both; the seat numbers are set anew whenever the bus enters facing the right way.
  registry.add<PickParking>("PickParking")
      .field("frontleft", &PickParking::frontleft)
      .field("frontRight", &PickParking::frontRight)
      .field("backLeft", &PickParking::backLeft)
      .field("backRight", &PickParking::backRight)
      .field("wheelCounter", &PickParking::wheelCounter)
      .field("tmp", &PickParking::tmp)
      .field("passangers", &PickParking::passangers)
      .field("fillSeats", &PickParking::fillSeats)
      .field("vacantSeats", &PickParking::vacantSeats)
      .operation("passangersStartMoving", &PickParking::passangersStartMoving)
      .operation("wait", &PickParking::wait);

  // Here the arming flag, dropParkingStart, belongs to the zone itself, while a pick-up zone keeps
  // its own in the sequencer.
  registry.add<DropParking>("DropParking")
      .field("frontleft", &DropParking::frontleft)
      .field("frontRight", &DropParking::frontRight)
      .field("backLeft", &DropParking::backLeft)
      .field("backRight", &DropParking::backRight)
      .field("dropParkingStart", &DropParking::dropParkingStart)
      .field("wheelCounter", &DropParking::wheelCounter)
      .field("tmp", &DropParking::tmp)
      .field("passangers", &DropParking::passangers)
      .operation("startMoving", &DropParking::startMoving)
      .operation("wait", &DropParking::wait);

  // The handler is a static function that looks up the sequencer on each call, so none has to
  // exist when this runs.
  set_walker_arrival_handler(&ParkingController::on_walker_arrived);
}

}  // namespace busline
