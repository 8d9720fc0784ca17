#pragma once

namespace bl {
class TypeRegistry;
}

void register_level_types(bl::TypeRegistry& registry);
