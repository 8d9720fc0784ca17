/*
 * Declares the registration of the front end's component types; TypeRegistry needs only a forward
 * declaration here.
 */
#pragma once

namespace bl {
class TypeRegistry;
}

namespace busline {

void register_frontend_types(bl::TypeRegistry& registry);

}  // namespace busline
