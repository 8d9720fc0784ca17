#pragma once
// Figures of a bus's tuning, each taken on a flat, empty world of its own, for tests of the buses' data.
// `make_bus` builds the bus in the given world (physics already installed): a RigidBody and a
// VehicleController on its object, at the origin facing +z. The measurements drive it through
// set_input(), so the world's input stays untouched.

#include <functional>

namespace bl {

class Object;
class World;

using BusMaker = std::function<Object&(World&)>;

// The same four figures a bus file states in its VehicleFigures, as measured.
struct MeasuredFigures {
  float topSpeedKmh = 0;
  float zeroTo30Seconds = 0;
  float turningCircleM = 0;
  float stoppingDistance30M = 0;
};

// Full throttle until the speed settles.
float measure_top_speed_kmh(const BusMaker& make_bus);
// Seconds from rest to `kmh` at full throttle; a negative value if it never gets there within a minute.
float measure_time_to_kmh(const BusMaker& make_bus, float kmh = 30);
// Diameter of the circle the body's origin drives at full right lock, held at about 5 km/h.
float measure_turning_circle_m(const BusMaker& make_bus);
// Metres from exactly `kmh` to a standstill at full brake, off the throttle.
float measure_stopping_distance_m(const BusMaker& make_bus, float kmh = 30);

MeasuredFigures measure_vehicle(const BusMaker& make_bus);

// The default tuning on a body of `mass` kg with the buses' damping and a 2.5 m × 10 m box.
Object& make_default_bus(World& world, float mass = 6000);

}  // namespace bl
