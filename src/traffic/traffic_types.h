#pragma once

namespace bl {
class TypeRegistry;
}

namespace busline {

// The walkers (splineMove and its animation driver) and the two kinds of traffic car.
void register_traffic_types(bl::TypeRegistry& registry);

}  // namespace busline
