#pragma once
// How a vehicle sounds from what it does: the engine note's pitch and volume from the speed (through the
// gears of an automatic box) and the load, the tyres' squeal from cornering and hard braking, the brakes'
// hiss from braking while rolling. Stepped once a frame; the levels move smoothly, so a key pressed or
// let go does not jump the sound.

namespace bl::audio {

struct VehicleState {
  float speedKmh = 0;  // signed
  float topSpeedKmh = 60;
  float throttle = 0;      // -1..1 (reverse is a load too)
  float brake = 0;         // 0..1
  float lateralAccel = 0;  // m/s², sideways, from the speed and the turn
};

struct VehicleSoundLevels {
  float enginePitch = 1;   // 1 at idle
  float engineVolume = 0;  // 0..1
  float tyreVolume = 0;
  float brakeVolume = 0;
  int gear = 1;
};

// Where the levels head for this state.
VehicleSoundLevels vehicle_sound_target(const VehicleState& state);

class VehicleSound {
 public:
  // Moves the levels towards the state's, `dt` seconds after the last step.
  const VehicleSoundLevels& step(const VehicleState& state, float dt);
  const VehicleSoundLevels& levels() const { return levels_; }

 private:
  VehicleSoundLevels levels_;
  bool started_ = false;
};

// Sideways acceleration of a vehicle driving at `speed_kmh` with its front wheels at `wheel_angle_deg`.
float cornering_accel(float speed_kmh, float wheel_angle_deg, float wheel_base_m);

}  // namespace bl::audio
