/*
 * Serves the stop zones in turn. A completed parking raises a door flag, the door button then
 * opens the bus and starts the passengers, and arrivals are counted until the stop closes. The two
 * door flags tell boarding from alighting, but both use the same arrival counter, so it must be
 * back at 0 before the next stop.
 */
#include "stops/parking_controller.h"

#include "platform/animation/animator.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/rigid_body.h"
#include "stops/drop_parking.h"
#include "stops/pick_parking.h"
#include "stops/stop_bus.h"
#include "stops/stop_events.h"
#include "traffic/move_animator.h"
#include "traffic/spline_move.h"

namespace busline {

void set_bus_door(bool open) {
  StopBus* bus = StopBus::driven();
  bl::Object* door = bus ? bus->door.get() : nullptr;
  if (auto* anim = door ? door->get_component<bl::Animator>() : nullptr) {
    anim->SetBool("OpenDoor", open);
    anim->SetInteger("Direction", open ? 1 : -1);
  }
}

void set_bus_frozen(bool frozen) {
  StopBus* bus = StopBus::driven();
  // A kinematic body does not answer to forces, so the bus holds its place while passengers walk.
  if (auto* body = bus ? bus->object().get_component<bl::RigidBody>() : nullptr) body->set_kinematic(frozen);
}

void ParkingController::start() {
  // PickParking divides its waiting passengers by this count, so it is taken before the first zone
  // is switched on here.
  for (const auto& child : object().children())
    if (child->compare_tag("PickParkingPoints")) ++pickParkingPoints;
  parkingPointActive();
}

// An index equal to the child count means no zone is left. That only sets the flag; the level
// hears of it when finish_alighting() runs.
void ParkingController::parkingPointActive() {
  if (static_cast<std::size_t>(currntParkingPointCounter) < object().child_count())
    object().child(static_cast<std::size_t>(currntParkingPointCounter)).set_active(true);
  else
    GameComplete = true;
}

void ParkingController::onclickDoorOpen() {
  // Looked up at each use, because passangersStartMoving() moves the index on to the next zone.
  auto current = [&]() -> bl::Object* {
    std::size_t i = static_cast<std::size_t>(currntParkingPointCounter);
    return i < object().child_count() ? &object().child(i) : nullptr;
  };
  if (doorOpenForPickPassangers) {
    bl::Object* zone = current();
    if (auto* pick = zone ? zone->get_component<PickParking>() : nullptr) pick->passangersStartMoving();
    set_bus_door(true);
    set_bus_frozen(true);
  }
  if (dooropenForDropPassangers) {
    bl::Object* zone = current();
    if (auto* drop = zone ? zone->get_component<DropParking>() : nullptr) drop->startMoving();
    set_bus_door(true);
    set_bus_frozen(true);
  }
  if (StopEvents* level = StopEvents::listener()) level->doors_opening();

  // A stop at which nobody walks (a share of 0, nobody on board) would leave the bus frozen with its door
  // open until the clock ran out: it is done at once instead.
  if (doorOpenForPickPassangers && noOfPickPassangers == 0) finish_boarding();
  // No walker ended its path here, so there is no animation driver to reset.
  if (dooropenForDropPassangers && totalpassangerInBus == 0) finish_alighting(nullptr);
}

void ParkingController::on_walker_arrived(splineMove& walker) {
  if (ParkingController* stops = Instance())
    stops->walker_arrived(walker.object().get_component<MoveAnimator>());
}

// With 3 boarding, the first two arrivals only count; the third makes the counter equal and closes
// the stop. Alighting compares with everyone on board instead.
void ParkingController::walker_arrived(MoveAnimator* driver) {
  if (doorOpenForPickPassangers) {
    ++passangerCounter;
    if (passangerCounter == noOfPickPassangers) finish_boarding();
  }
  if (dooropenForDropPassangers) {
    ++passangerCounter;
    if (passangerCounter == totalpassangerInBus) finish_alighting(driver);
  }
}

void ParkingController::finish_boarding() {
  passangerCounter = 0;
  doorOpenForPickPassangers = false;
  close_stop();
}

void ParkingController::finish_alighting(MoveAnimator* driver) {
  totalpassangerInBus = 0;
  passangerCounter = 0;
  dooropenForDropPassangers = false;
  close_stop();
  if (driver) {
    driver->speed = 0;
    driver->inBus = false;
  }
  // Told after close_stop(), so the level receives stop_closed() before last_stop_served().
  if (GameComplete)
    if (StopEvents* level = StopEvents::listener()) level->last_stop_served();
}

void ParkingController::close_stop() {
  set_bus_door(false);
  set_bus_frozen(false);
  if (StopEvents* level = StopEvents::listener()) level->stop_closed();
}

}  // namespace busline
