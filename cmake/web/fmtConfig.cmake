# The browser build's fmt: Debian's headers, seen through the web prefix (cmake/web.cmake), header-only.
if(NOT TARGET fmt::fmt-header-only)
  add_library(fmt::fmt-header-only INTERFACE IMPORTED)
  set_target_properties(fmt::fmt-header-only PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BUSLINE_WEB_DEPS}/include"
                                                        INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
endif()
