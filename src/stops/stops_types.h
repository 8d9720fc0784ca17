#pragma once

namespace bl {
class TypeRegistry;
}

void register_stops_types(bl::TypeRegistry& registry);
