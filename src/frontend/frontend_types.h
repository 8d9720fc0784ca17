#pragma once

namespace bl {
class TypeRegistry;
}

void register_frontend_types(bl::TypeRegistry& registry);
