#pragma once
// Registers every component type of the program with the type registry (once), and puts the engine's
// systems into a world.

namespace bl {
class World;
}

namespace busline {

void register_all_types();
void install_systems(bl::World& world);

}  // namespace busline
