#pragma once
// A car that stands while the player's bus touches it, or is just ahead where the trigger on its nose
// sees it, and drives on once the last of the bus's colliders has let go. The two kinds of traffic differ
// only in how they stand.

#include "platform/core/component.h"
#include "traffic/bus_contact.h"

namespace busline {

class StandsForBus : public bl::Component {
 public:
  void on_collision_enter(const bl::Contact& contact) override { seen(contact); }
  void on_collision_exit(const bl::Contact& contact) override { gone(contact); }
  void on_trigger_enter(const bl::Contact& contact) override { seen(contact); }
  void on_trigger_exit(const bl::Contact& contact) override { gone(contact); }

  // Whether it stands now because of the bus.
  bool stands_for_bus() const { return bus_.touching(); }

 protected:
  virtual void stand(bool on) = 0;

 private:
  void seen(const bl::Contact& contact) {
    if (bus_.begins(contact)) stand(true);
  }
  void gone(const bl::Contact& contact) {
    if (bus_.ends(contact)) stand(false);
  }

  BusContact bus_;
};

}  // namespace busline
