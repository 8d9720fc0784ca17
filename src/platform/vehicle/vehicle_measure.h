#pragma once
// Figures of a bus's tuning, each taken on a flat, empty world of its own, for tests of the buses' data.
// `make_bus` builds the bus in the given world (physics already installed): a RigidBody and a
// VehicleController on its object, at the origin facing +z. The measurements drive it through
// set_input(), so the world's input stays untouched.

#include <functional>
#include <utility>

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

// How the bus handles at parking speeds under the player's drive, as DriveAssist shapes it.
struct LowSpeedFigures {
  float stopFrom30Seconds = 0;  // the brake held from 30 km/h until it stands
  float creepKmh = 0;           // a light throttle's pace once settled (forward)
  float creepSpreadKmh = 0;     // how far the pace wanders about, top to bottom, once settled
  float reverseRollOnM = 0;     // reverse held from a 10 km/h forward roll: metres it goes on forward
  float reverseSeconds = 0;     // and seconds until it backs up at 5 km/h
};

// Seconds from exactly `kmh` to a standstill with the brake held (the player's brake key or pedals).
float measure_stop_seconds(const BusMaker& make_bus, float kmh = 30);
// A light throttle (0.3) from a stand: the mean pace over seconds 6 to 12, and its spread there.
std::pair<float, float> measure_creep_kmh(const BusMaker& make_bus, float throttle = 0.3f);
// Full reverse from a forward roll at `kmh`: metres it rolls on, and seconds until it backs at 5 km/h
// (negative if it never does within a minute).
std::pair<float, float> measure_reverse_from_roll(const BusMaker& make_bus, float kmh = 10);

LowSpeedFigures measure_low_speed(const BusMaker& make_bus);

// The default tuning on a body of `mass` kg with the buses' damping and a 2.5 m × 10 m box.
Object& make_default_bus(World& world, float mass = 6000);

}  // namespace bl
