/*
 * Declares the call that registers the stop components.
 */
#pragma once

namespace bl {
class TypeRegistry;
}

namespace busline {

void register_stops_types(bl::TypeRegistry& registry);

}  // namespace busline
