/*
 * Binds the vehicle components to the registry, giving each class and field a text name next to a
 * pointer to its member. The names are plain strings, independent of the C++ identifiers: renaming
 * a member in code leaves its registered name as it was, and a new member stays unregistered until
 * a line is added here.
 */
#include "platform/vehicle/vehicle_types.h"

#include "platform/data/type_registry.h"
#include "platform/vehicle/drag_surface.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_figures.h"

namespace bl {

void register_vehicle_types(TypeRegistry& registry) {
  // Only tuning and the input switch are registered. The wheel angle, the last hit and the input
  // from set_input() are running state and stay out, and the mass belongs to the RigidBody.
  registry.add<VehicleController>("VehicleController")
      .field("topSpeedKmh", &VehicleController::topSpeedKmh)
      .field("reverseTopSpeedKmh", &VehicleController::reverseTopSpeedKmh)
      .field("engineForce", &VehicleController::engineForce)
      .field("brakeForce", &VehicleController::brakeForce)
      .field("engineBraking", &VehicleController::engineBraking)
      .field("rollingResistance", &VehicleController::rollingResistance)
      .field("wheelBase", &VehicleController::wheelBase)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .field("steerAngleAtTopSpeed", &VehicleController::steerAngleAtTopSpeed)
      .field("steerRate", &VehicleController::steerRate)
      .field("sideGrip", &VehicleController::sideGrip)
      .field("useExternalInput", &VehicleController::useExternalInput);
  registry.add<DragSurface>("DragSurface")
      .field("size", &DragSurface::size)
      .field("rollingResistance", &DragSurface::rollingResistance)
      .field("kerb", &DragSurface::kerb);
  // topSpeedKmh here is the stated result of a measurement, while the controller's field of that
  // name is the limit its engine works to.
  registry.add<VehicleFigures>("VehicleFigures")
      .field("topSpeedKmh", &VehicleFigures::topSpeedKmh)
      .field("zeroTo30Seconds", &VehicleFigures::zeroTo30Seconds)
      .field("turningCircleM", &VehicleFigures::turningCircleM)
      .field("stoppingDistance30M", &VehicleFigures::stoppingDistance30M);
  // SetMobileController is registered as an operation, being a method that takes the mode's index,
  // not a stored value.
  registry.add<VehicleControls>("VehicleControls")
      .field("pedalsPanel", &VehicleControls::pedalsPanel)
      .field("tiltPanel", &VehicleControls::tiltPanel)
      .field("steeringWheelPanel", &VehicleControls::steeringWheelPanel)
      .field("joystickPanel", &VehicleControls::joystickPanel)
      .field("onModeChosen", &VehicleControls::onModeChosen)
      .operation("SetMobileController", &VehicleControls::SetMobileController);
}

}  // namespace bl
