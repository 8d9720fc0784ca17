#pragma once
// Registers every component type of the program with the type registry, once.

namespace busline {

void register_all_types();

}  // namespace busline
