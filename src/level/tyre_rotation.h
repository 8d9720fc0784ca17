#pragma once
// Spins a wheel model about its own x axis on game time.

#include "platform/core/component.h"
#include "platform/core/game_clock.h"
#include "platform/core/object.h"

namespace busline {

class TyreRotation : public bl::Component {
 public:
  float speed = 50;  // degrees per second

  void update() override {
    bl::Transform& t = object().transform();
    t.set_local_rotation(t.local_rotation() * bl::Quat::axis_angle({1, 0, 0}, speed * time().delta_time()));
  }
};

}  // namespace busline
