#pragma once
// Registration of the engine's own component types with the type registry.

namespace bl {

// Registers every engine component type that scene files may name. Call once at start-up, before any load.
void register_engine_types();

}  // namespace bl
