/*
 * Takes a pick-up stop from the bus driving in to its passengers walking to their seats. Entering
 * the right way arms the zone through the sequencer's pickParkingStart; the stay events then count
 * wheels, and update() fills the bar while all four are in. A full bar fixes how many board and
 * raises the door flag. The door button later calls passangersStartMoving(), which gives out seat
 * paths and moves the sequence on.
 */
#include "stops/pick_parking.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/minimap/minimap_marker.h"
#include "platform/physics/collider.h"
#include "stops/parking_controller.h"
#include "stops/stop_bus.h"
#include "stops/zone_rules.h"
#include "traffic/move_animator.h"
#include "traffic/spline_move.h"

namespace busline {

void PickParking::start() {
  // The waiting passengers are the children of the zone's first child; a zone without children has
  // none.
  passangers = object().child_count() > 0 ? static_cast<int>(object().child(0).child_count()) : 0;
  if (ParkingController* stops = ParkingController::Instance()) stops->pickParkingStart = false;
  wheelCounter = 0;
}

void PickParking::on_trigger_enter(const bl::Contact& contact) {
  bl::Object* other = contact.other.get();
  ParkingController* stops = ParkingController::Instance();
  if (!other || !other->compare_tag("Player") || !stops) return;
  if (faces_same_way(object(), *other)) {
    StopBus* bus = StopBus::driven();
    stops->pickParkingStart = true;
    fillSeats = bus ? bus->bookedSeat : 0;
    wheelCounter = 0;
    tmp = 0;
    // Seats fill from the front: with 20 seats and 12 booked, boarding starts at seat 12 and 8 are
    // vacant.
    vacantSeats = bus ? bus->totalwaupoints - bus->bookedSeat : 0;
    // A wheel that left while the zone was disarmed kept its flag; a fresh entry counts all four again.
    frontleft = frontRight = backLeft = backRight = false;
  } else {
    show_wrong_parking();
    start_routine(wait());
    stops->pickParkingStart = false;
  }
}

bl::Routine PickParking::wait() {
  co_await bl::wait_seconds(2.0);
  hide_wrong_parking();
}

void PickParking::on_trigger_stay(const bl::Contact& contact) {
  ParkingController* stops = ParkingController::Instance();
  bl::Object* other = contact.other.get();
  if (!stops || !stops->pickParkingStart || !other) return;
  // Counted on stay rather than on entry, so a wheel already inside when the bus body arms the
  // zone is still found. Its flag keeps the repeated events from counting it twice.
  count_wheel(frontleft, frontRight, backLeft, backRight, wheelCounter, other->tag());
}

void PickParking::on_trigger_exit(const bl::Contact& contact) {
  ParkingController* stops = ParkingController::Instance();
  bl::Object* other = contact.other.get();
  if (!stops || !other) return;
  // The body's exit clears the counter and disarms first, so wheels leaving after it skip
  // uncount_wheel() and cannot take the counter below 0.
  if (other->compare_tag("Player")) {
    wheelCounter = 0;
    stops->pickParkingStart = false;
  }
  if (stops->pickParkingStart)
    uncount_wheel(frontleft, frontRight, backLeft, backRight, wheelCounter, tmp, other->tag());
}

void PickParking::update() {
  ParkingController* stops = ParkingController::Instance();
  if (!stops || !stops->pickParkingStart || wheelCounter != 4) return;
  if (fill_bar(world(), tmp)) parking_complete();
}

void PickParking::parking_complete() {
  ParkingController& stops = *ParkingController::Instance();
  // Whole-number shares, capped by the free seats: 10 waiting and 3 pick-up zones give 3, and with
  // 2 seats vacant only 2 board.
  stops.noOfPickPassangers = stops.pickParkingPoints > 0 ? passangers / stops.pickParkingPoints : 0;
  if (vacantSeats < stops.noOfPickPassangers) stops.noOfPickPassangers = vacantSeats;
  stops.totalpassangerInBus += stops.noOfPickPassangers;
  // Disarming keeps update() from completing the same parking again on the next frame.
  stops.pickParkingStart = false;
  stops.doorOpenForPickPassangers = true;
  show_stop_buttons();
  hide_bar();
  set_bus_frozen(true);
  if (auto* marker = object().get_component<bl::MinimapMarker>()) marker->set_enabled(false);
}

// Needs a live sequencer, and the seat and passenger numbers left by arming and
// parking_complete().
void PickParking::passangersStartMoving() {
  ParkingController& stops = *ParkingController::Instance();
  StopBus* bus = StopBus::driven();
  const int n = stops.noOfPickPassangers;
  if (bus && object().child_count() > 0 && passangers >= n && bus->totalwaupoints >= n) {
    bl::Object& holder = object().child(0);
    for (int s = fillSeats; s < fillSeats + stops.noOfPickPassangers; ++s) {
      if (holder.child_count() == 0) break;
      bus->bookedSeat += 1;
      // Child 0 each time: set_parent() below takes the passenger out of the holder, so the next
      // one moves up to index 0.
      bl::Object& p = holder.child(0);
      auto* walker = p.get_component<splineMove>();
      if (walker && static_cast<std::size_t>(s) < bus->waypoints.size())
        walker->pathContainer = bus->waypoints[static_cast<std::size_t>(s)];
      if (auto* driver = p.get_component<MoveAnimator>()) driver->inBus = true;
      // Started only after its path is set, so that it walks to its own seat.
      if (walker) walker->StartMove();
      p.set_tag("passangersInBus");
      // On board, a passenger's solid body would shove the bus from inside: only its triggers stay.
      for (auto* collider : p.get_components<bl::Collider>())
        if (!collider->isTrigger) collider->set_enabled(false);
      p.set_parent(&bus->object(), /*keep_world=*/true);
    }
  }
  // The sequence moves on even when nobody boarded, and the next zone is switched on while this
  // stop's passengers are still walking.
  stops.currntParkingPointCounter += 1;
  stops.pickParkingCounter += 1;
  stops.parkingPointActive();
  // With its box and its component off, a served zone no longer reacts to the bus.
  if (auto* box = object().get_component<bl::BoxCollider>()) box->set_enabled(false);
  set_enabled(false);
}

}  // namespace busline
