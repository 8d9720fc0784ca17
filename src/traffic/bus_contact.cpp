#include "traffic/bus_contact.h"

#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace busline {

bool is_player_bus(const bl::Contact& contact) {
  const bl::Object* other = contact.other.get();
  if (!other) return false;
  if (other->compare_tag("Player")) return true;
  // A wheel is a collider on a child of the bus: it counts as the bus it is part of.
  const auto* collider = dynamic_cast<const bl::Collider*>(contact.other_collider.get());
  const bl::RigidBody* body = collider ? collider->attached_body() : nullptr;
  return body && body->object().compare_tag("Player");
}

bool BusContact::begins(const bl::Contact& contact) {
  if (!is_player_bus(contact)) return false;
  return count_++ == 0;
}

bool BusContact::ends(const bl::Contact& contact) {
  if (!is_player_bus(contact) || count_ == 0) return false;
  return --count_ == 0;
}

}  // namespace busline
