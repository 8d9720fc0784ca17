#pragma once
// The on-screen driving controls worked by the mouse and by fingers: the HUD's pedals and left/right
// buttons, tilt (a motion sensor, else the pointer across the screen), the steering wheel and the
// joystick, turned into a drive. No SDL or GL here, so tests can work it with made-up pointer events.
//
// The widgets are found by the names and sprites the HUD gives them, inside the object carrying
// VehicleControls: Left/arrow_left, Right/arrow_right, Brake/pedal_brake, Accelerate/pedal_gas,
// SteeringWheel/steering_wheel, Stick/joystick.

#include <cstdint>
#include <map>
#include <optional>

#include "platform/core/handle.h"
#include "platform/core/input.h"
#include "platform/vehicle/drive_assist.h"

namespace bl {
class Object;
class World;
}  // namespace bl

namespace bl::render {

// The mouse, or one finger by its id.
using PointerId = std::int64_t;
inline constexpr PointerId kMousePointer = -1;

enum class DriveControl { None, Left, Right, Brake, Accelerate, Wheel, Stick };

// What `o` is among the on-screen drive controls; None outside the VehicleControls tree.
DriveControl drive_control_of(const Object& o);

// A pedal pressed on its heel, the lowest share of it, asks for a light throttle (DriveAssist creeps);
// above it, the full pedal.
inline constexpr float kPedalHeel = 0.35f;

// How far the on-screen wheel turns each way for full lock, degrees.
inline constexpr float kWheelLockDegrees = 135;

class TouchDrive {
 public:
  // A pointer went down at (x, y), screen pixels. True when it landed on a shown drive control, which then
  // holds it until it lifts; false leaves it to the widgets.
  bool press(const World& world, PointerId id, float x, float y, float screen_w, float screen_h);
  // It moved, held or hovering (the mouse).
  void move(PointerId id, float x, float y);
  // It lifted. True when a drive control had it.
  bool release(PointerId id);
  // The mouse left the window: it no longer tilts.
  void mouse_left();
  // A motion sensor's steering for tilt, -1..1, or none (then the pointer tilts).
  void set_sensor_tilt(std::optional<float> steer) { sensor_ = steer; }

  // The controls' drive now; `dt` seconds since the last call springs the wheel back. A pedal held on its
  // heel gives a light throttle.
  Input::Drive update(const World& world, float dt, float screen_w, float screen_h);

  // For drawing: whether a pointer holds `o`, the wheel's turn (degrees, clockwise) and the stick's
  // offset (-1..1 each way, y down) of the held stick.
  bool holds(const Object* o) const;
  float wheel_degrees() const { return wheel_; }
  std::pair<float, float> stick() const { return {stick_x_, stick_y_}; }

 private:
  struct Pointer {
    float x = 0, y = 0;
    bool down = false;   // the mouse hovers without being down; fingers are always down
    bool tilts = false;  // counts for tilt steering when it works no control
    DriveControl control = DriveControl::None;
    Handle<Object> object;
    float cx = 0, cy = 0, radius = 1;  // the held wheel's or stick's centre and radius, screen pixels
    float bottom = 0, height = 1;      // the held control's bottom edge and height, screen pixels
    float last_angle = 0;              // the wheel: the pointer's angle about the centre last seen
    std::uint64_t order = 0;           // newer pointers tilt first
  };
  void drag_wheel(Pointer& p);
  std::optional<float> pointer_tilt(float screen_w) const;

  std::map<PointerId, Pointer> pointers_;
  std::optional<float> sensor_;
  std::uint64_t next_order_ = 1;
  float wheel_ = 0;
  float stick_x_ = 0, stick_y_ = 0;
  float held_tilt_ = 0;  // the tilt while the only pointer works a pedal
};

// Mixes the keyboard and controllers with the on-screen controls: on each axis the stronger one drives
// (the devices on a tie), so neither fights the other. Only changes are passed on, so a script or the
// autopilot keeps the drive while nobody touches anything.
class DriveMix {
 public:
  void apply(Input& input, Input::Drive devices, Input::Drive touch);
  // The same, with the mix shaped for the player's bus (the active object tagged "Player", with a
  // VehicleController) by DriveAssist first: creep, and brake a roll before driving the other way. `dt`
  // is the game time since the last call. With no such bus the mix goes on as it is.
  void apply(World& world, Input::Drive devices, Input::Drive touch, float dt);

 private:
  bool set_ = false;
  Input::Drive last_;
  DriveAssist assist_;
};

}  // namespace bl::render
