#pragma once
// What a bus's data says it does on the road: the four figures of docs/vehicle.md, as measured on its own
// tuning. Data only; the bus tests drive each bus and hold it to them.

#include "platform/core/component.h"

namespace bl {

class VehicleFigures : public Component {
 public:
  float topSpeedKmh = 0;
  float zeroTo30Seconds = 0;      // 0 to 30 km/h at full throttle
  float turningCircleM = 0;       // diameter of the origin's circle at full lock, at walking pace
  float stoppingDistance30M = 0;  // from 30 km/h at full brake
};

}  // namespace bl
