#pragma once
// A city traffic car: follows its own walker's path, and stands for the bus (stands_for_bus.h).

#include "traffic/stands_for_bus.h"

namespace busline {

class CityTrafficController : public StandsForBus {
 protected:
  void stand(bool on) override;
};

}  // namespace busline
