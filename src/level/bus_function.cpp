/*
 * Gathers the seat paths and the door at start, then reacts to what the bus touches. Trigger
 * contacts pause and resume walkers through the counts in touching_, so enter and exit must both
 * resolve a collider to the same walking object. Touching water, or a solid collision with a
 * tagged walker, fails the level.
 */
#include "level/bus_function.h"

#include "level/level_end.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "traffic/spline_move.h"

namespace busline {

namespace {

bool is_walker_tag(const bl::Object& o) {
  return o.compare_tag("Civilian") || o.compare_tag("Passangers");
}

splineMove* walker_of(const bl::Object& o) {
  return o.get_component_in_parent<splineMove>();
}

// What is counted: the object that walks, whichever of its colliders touched.
bl::Object& walking_object(bl::Object& o) {
  splineMove* walker = walker_of(o);
  return walker ? walker->object() : o;
}

}  // namespace

void BusFunction::start() {
  if (object().child_count() > 0) {
    bl::Object& seats = object().child(0);
    totalwaupoints = static_cast<int>(seats.child_count());
    for (const auto& seat : seats.children())
      if (auto* path = seat->get_component<bl::PathContainer>())
        waypoints.push_back(path->handle_as<bl::PathContainer>());
  }
  if (bl::Object* d = world().find(object().name() + "/door")) door = d->handle();
}

void BusFunction::on_trigger_enter(const bl::Contact& contact) {
  bl::Object* other = contact.other.get();
  if (!other) return;
  if (other->compare_tag("water")) fail_level("Level Failed ! you fall in water");
  if (is_walker_tag(*other)) {
    // Only the step from 0 to 1 pauses the walker; a second collider raises the count to 2, and
    // the exits must bring it back to 0 before Resume.
    if (touch_of(walking_object(*other)).contacts++ == 0)
      if (splineMove* walker = walker_of(*other)) walker->Pause();
  }
}

// Entries whose walker is gone are dropped before the search. The returned reference is good only
// until the next call, since erasing or adding can move the elements.
BusFunction::Touch& BusFunction::touch_of(bl::Object& walker) {
  std::erase_if(touching_, [](const Touch& t) { return t.walker.empty(); });
  for (Touch& t : touching_)
    if (t.walker == &walker) return t;
  return touching_.emplace_back(Touch{walker.handle(), 0});
}

void BusFunction::on_trigger_exit(const bl::Contact& contact) {
  bl::Object* other = contact.other.get();
  if (!other || !is_walker_tag(*other)) return;
  Touch& touch = touch_of(walking_object(*other));
  if (touch.contacts == 0) return;  // began before it was a walker the bus stops (a passenger on board)
  if (--touch.contacts > 0) return;
  if (splineMove* walker = walker_of(*other)) walker->Resume();
}

void BusFunction::on_collision_enter(const bl::Contact& contact) {
  bl::Object* other = contact.other.get();
  if (other && is_walker_tag(*other)) fail_level("Level Failed ! you hit the Civilians");
}

}  // namespace busline
