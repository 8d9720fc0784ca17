#pragma once
// Counts the colliders of the player's bus that a car touches. The bus touches with several at once
// (its body and its four wheels, each a collider of its own), and they begin and end touching one by one:
// a car that stood only while its first contact lasted would drive on into the bus it still touches.

#include "platform/core/contact.h"

namespace busline {

class BusContact {
 public:
  // True when this contact is the first of the bus's colliders to touch.
  bool begins(const bl::Contact& contact);
  // True when this contact was the last of them to let go.
  bool ends(const bl::Contact& contact);
  bool touching() const { return count_ > 0; }

 private:
  int count_ = 0;
};

// Whether the other collider of a contact belongs to the body of the object tagged "Player".
bool is_player_bus(const bl::Contact& contact);

}  // namespace busline
