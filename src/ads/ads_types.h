/*
 * Declares the call that adds the ad component types to a registry.
 */
#pragma once

namespace bl {
// A forward declaration is enough for a reference parameter.
class TypeRegistry;
}

namespace busline {

void register_ads_types(bl::TypeRegistry& registry);

}  // namespace busline
