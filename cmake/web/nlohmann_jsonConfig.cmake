# The browser build's nlohmann_json: Debian's header, seen through the web prefix (cmake/web.cmake).
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BUSLINE_WEB_DEPS}/include")
endif()
set(nlohmann_json_VERSION 3.11.2)
