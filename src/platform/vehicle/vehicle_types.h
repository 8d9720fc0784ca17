#pragma once

namespace bl {

class TypeRegistry;

// "VehicleController" and "VehicleControls" (operation SetMobileController(int)).
void register_vehicle_types(TypeRegistry& registry);

}  // namespace bl
