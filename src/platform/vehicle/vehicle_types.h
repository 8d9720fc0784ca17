#pragma once

namespace bl {

class TypeRegistry;

// "VehicleController", "VehicleControls" (operation SetMobileController(int)) and "VehicleFigures".
void register_vehicle_types(TypeRegistry& registry);

}  // namespace bl
