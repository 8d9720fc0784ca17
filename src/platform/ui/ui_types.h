#pragma once
// Registers the widgets with the type registry under their class names, so scenes and scripts make them
// and set their fields by name.

namespace bl {

class TypeRegistry;

void register_ui_types(TypeRegistry& registry);

}  // namespace bl
