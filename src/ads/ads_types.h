#pragma once

namespace bl {
class TypeRegistry;
}

void register_ads_types(bl::TypeRegistry& registry);
