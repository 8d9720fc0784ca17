/*
 * Serves a drop-off zone: the bus has to enter facing the right way and keep four wheels inside
 * while a bar fills, then it is frozen and the stop buttons appear. The trigger callbacks keep the
 * wheel count, update acts on it, and startMoving sends the passengers out and moves the stops'
 * counter on. dropParkingStart links them: a good entry sets it, and leaving or a full bar clears
 * it.
 */
#include "stops/drop_parking.h"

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

void DropParking::on_trigger_enter(const bl::Contact& contact) {
  bl::Object* other = contact.other.get();
  // A served drop-off zone takes no second parking: its door press would address another stop.
  if (served_ || !other || !other->compare_tag("Player")) return;
  if (faces_same_way(object(), *other)) {
    // A new try starts from nothing; the exit clears the count but leaves the wheel flags and the
    // bar's progress to be reset here.
    dropParkingStart = true;
    wheelCounter = 0;
    tmp = 0;
    frontleft = frontRight = backLeft = backRight = false;
  } else {
    show_wrong_parking();
    start_routine(wait());
    dropParkingStart = false;
  }
}

bl::Routine DropParking::wait() {
  co_await bl::wait_seconds(2.0);
  hide_wrong_parking();
}

void DropParking::on_trigger_stay(const bl::Contact& contact) {
  bl::Object* other = contact.other.get();
  if (!dropParkingStart || !other) return;
  count_wheel(frontleft, frontRight, backLeft, backRight, wheelCounter, other->tag());
}

void DropParking::on_trigger_exit(const bl::Contact& contact) {
  bl::Object* other = contact.other.get();
  if (!other) return;
  if (other->compare_tag("Player")) {
    dropParkingStart = false;
    wheelCounter = 0;
    return;
  }
  if (dropParkingStart)
    uncount_wheel(frontleft, frontRight, backLeft, backRight, wheelCounter, tmp, other->tag());
}

// Returning true drops an entry: the passenger is gone, or its walk has ended and its solid
// colliders are enabled again.
void DropParking::restore_bodies() {
  std::erase_if(alighting_, [](const bl::Handle<bl::Object>& h) {
    bl::Object* p = h.get();
    if (!p) return true;
    auto* walker = p->get_component<splineMove>();
    if (walker && walker->tween.valid()) return false;  // still on its way out
    for (auto* collider : p->get_components<bl::Collider>())
      if (!collider->isTrigger) collider->set_enabled(true);
    return true;
  });
}

void DropParking::update() {
  // Comes before the early return, because passengers walk out after the parking is over and
  // dropParkingStart is false.
  if (!alighting_.empty()) restore_bodies();
  if (!dropParkingStart || wheelCounter != 4) return;
  if (!fill_bar(world(), tmp)) return;
  ParkingController* stops = ParkingController::Instance();
  show_stop_buttons();
  if (stops) stops->dooropenForDropPassangers = true;
  dropParkingStart = false;
  hide_bar();
  set_bus_frozen(true);
}

void DropParking::startMoving() {
  passangers.clear();
  // Gathered before the loop, which changes the tags; once tagged Civilian, a passenger is not
  // found again by a later search.
  for (bl::Object* o : world().find_all_with_tag("passangersInBus")) passangers.push_back(o->handle());
  StopBus* bus = StopBus::driven();
  for (const auto& h : passangers) {
    bl::Object* p = h.get();
    if (!p) continue;
    if (bus) bus->bookedSeat -= 1;
    auto* walker = p->get_component<splineMove>();
    if (walker) walker->reverse = true;
    if (auto* driver = p->get_component<MoveAnimator>()) driver->inBus = false;
    if (walker) walker->StartMove();
    // Only a passenger whose walk really began is watched by restore_bodies.
    if (walker && walker->tween.valid()) alighting_.push_back(h);
    p->set_parent(nullptr, /*keep_world=*/true);
    p->set_tag("Civilian");
  }
  if (auto* marker = object().get_component<bl::MinimapMarker>()) marker->set_enabled(false);
  served_ = true;
  if (ParkingController* stops = ParkingController::Instance()) {
    stops->currntParkingPointCounter += 1;
    stops->parkingPointActive();
  }
}

}  // namespace busline
