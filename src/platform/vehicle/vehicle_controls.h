#pragma once
// The on-screen driving controls and the mobile control mode they offer. The mode is shared by the whole
// run (not saved): 0 touch-screen buttons, 1 tilt, 2 on-screen steering wheel, 3 joystick.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/event_list.h"

namespace bl {

class Object;

enum MobileControlMode : int { kButtonsMode = 0, kTiltMode = 1, kSteeringWheelMode = 2, kJoystickMode = 3 };

int mobile_control_mode();
// 0..3 only; any other index leaves the mode as it was and returns false.
bool set_mobile_control_mode(int mode);

class VehicleControls : public Component {
 public:
  // The panel of each mode (any may be empty): the current mode's is shown, the others hidden.
  Handle<Object> pedalsPanel;
  Handle<Object> tiltPanel;
  Handle<Object> steeringWheelPanel;
  Handle<Object> joystickPanel;
  // Called after every SetMobileController, a refused index included: the chooser closes either way.
  EventList onModeChosen;

  void SetMobileController(int index);

  void on_enable() override;

 private:
  void show_current_panel();
};

}  // namespace bl
