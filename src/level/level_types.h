/*
 * Declares the single entry point that makes the level's components known to a type registry.
 */
#pragma once

namespace bl {
// A forward declaration is enough for a reference parameter and spares includers the registry's
// header.
class TypeRegistry;
}

namespace busline {

// The registry is changed in place, and must be supplied by the caller.
void register_level_types(bl::TypeRegistry& registry);

}  // namespace busline
