# The browser build's CLI11: Debian's header, seen through the web prefix (cmake/web.cmake).
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BUSLINE_WEB_DEPS}/include")
endif()
