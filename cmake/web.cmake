# Initial cache of the browser build (scripts/web.sh passes it with -C, and BUSLINE_WEB_DEPS: the prefix
# where the native libraries were built for WebAssembly). Tests and benchmarks are native only.
set(BUSLINE_BUILD_TESTS OFF CACHE BOOL "")
set(BUSLINE_BUILD_BENCH OFF CACHE BOOL "")
set(CMAKE_FIND_ROOT_PATH "${BUSLINE_WEB_DEPS}" CACHE STRING "")
set(box2d_DIR "${BUSLINE_WEB_DEPS}/lib/cmake/box2d" CACHE PATH "")
# Debian's header-only libraries, through config files of our own (cmake/web/) that point at them.
set(nlohmann_json_DIR "${CMAKE_CURRENT_LIST_DIR}/web" CACHE PATH "")
set(CLI11_DIR "${CMAKE_CURRENT_LIST_DIR}/web" CACHE PATH "")
set(fmt_DIR "${CMAKE_CURRENT_LIST_DIR}/web" CACHE PATH "")
set(SQLite3_INCLUDE_DIR "${BUSLINE_WEB_DEPS}/include" CACHE PATH "")
set(SQLite3_LIBRARY "${BUSLINE_WEB_DEPS}/lib/libsqlite3.a" CACHE FILEPATH "")
set(RECAST_INCLUDE_DIR "${BUSLINE_WEB_DEPS}/include/recastnavigation" CACHE PATH "")
set(DETOUR_CROWD_LIBRARY "${BUSLINE_WEB_DEPS}/lib/libDetourCrowd.a" CACHE FILEPATH "")
set(DETOUR_LIBRARY "${BUSLINE_WEB_DEPS}/lib/libDetour.a" CACHE FILEPATH "")
set(RECAST_LIBRARY "${BUSLINE_WEB_DEPS}/lib/libRecast.a" CACHE FILEPATH "")
# BUSLINE_WEB_THREADS OFF: the build for a page that is not cross-origin isolated, where WebAssembly
# threads (shared memory) cannot start; the scene loader then builds on the main thread.
set(BUSLINE_WEB_THREADS ON CACHE BOOL "")
if(BUSLINE_WEB_THREADS)
  set(_busline_threads "-pthread ")
else()
  set(_busline_threads "")
endif()
set(CMAKE_C_FLAGS "${_busline_threads}-fexceptions" CACHE STRING "")
# web/compat: the C++20 pieces that the toolchain's libc++ 13 lacks.
get_filename_component(_busline_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
# clang finds the coroutines under std::experimental and says so at every co_await: it is meant.
set(CMAKE_CXX_FLAGS "${_busline_threads}-fexceptions -Wno-deprecated-experimental-coroutine -I${_busline_root}/web/compat -include ${_busline_root}/web/compat/libcxx_compat.h"
    CACHE STRING "")
set(ZLIB_INCLUDE_DIR "${BUSLINE_WEB_DEPS}/include" CACHE PATH "")
set(ZLIB_LIBRARY "${BUSLINE_WEB_DEPS}/lib/libz.a" CACHE FILEPATH "")
