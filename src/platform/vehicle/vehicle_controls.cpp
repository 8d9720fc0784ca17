/*
 * Keeps one control mode for the whole process and makes the on-screen panels follow it. A choice
 * is stored first, then the panels are switched, then the listeners are told; a component enabled
 * later reads the stored mode itself.
 */
#include "platform/vehicle/vehicle_controls.h"

#include <atomic>

#include "platform/core/object.h"

namespace bl {

namespace {

std::atomic<int> g_mode{kButtonsMode};

void show(const Handle<Object>& panel, bool shown) {
  if (Object* o = panel.get()) o->set_active(shown);
}

}  // namespace

int mobile_control_mode() {
  return g_mode.load();
}

bool set_mobile_control_mode(int mode) {
  if (mode < kButtonsMode || mode > kJoystickMode) return false;
  g_mode.store(mode);
  return true;
}

void VehicleControls::SetMobileController(int index) {
  // A refused index, say 7, changes nothing here, so the next line shows the old mode's panel
  // again.
  set_mobile_control_mode(index);
  show_current_panel();
  onModeChosen.invoke();
}

void VehicleControls::on_enable() {
  show_current_panel();
}

void VehicleControls::show_current_panel() {
  const int mode = mobile_control_mode();
  show(pedalsPanel, mode == kButtonsMode);
  show(tiltPanel, mode == kTiltMode);
  show(steeringWheelPanel, mode == kSteeringWheelMode);
  show(joystickPanel, mode == kJoystickMode);
}

}  // namespace bl
