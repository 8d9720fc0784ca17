# The front end of the browser build: the same renderer and input rules over WebGL 2 and the page's
# events (web_front_end.cpp), text by stb_truetype, sound by OpenAL. The rest are the sources both builds
# share (BUSLINE_RENDER_SHARED_SOURCES in ../CMakeLists.txt).
add_library(busline_render
  ${BUSLINE_RENDER_SHARED_SOURCES}
  web/stb_image_write.cpp
  web/stb_text_raster.cpp
  web/web_front_end.cpp
  web/web_key_names.cpp
  web/web_open_link.cpp
)
target_include_directories(busline_render PUBLIC ${PROJECT_SOURCE_DIR}/src)
# bindings.cpp's <SDL.h> is web/sdl_keys/SDL.h here; stb from Debian's libstb-dev, through the web prefix.
target_include_directories(busline_render PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sdl_keys)
target_include_directories(busline_render SYSTEM PRIVATE ${BUSLINE_WEB_DEPS}/include ${BUSLINE_WEB_DEPS}/include/stb)
target_link_libraries(busline_render
  PUBLIC busline_core busline_ui busline_physics busline_vehicle busline_navigation busline_tween busline_visual
         busline_script busline_audio_openal busline_minimap busline_ads_platform
  PRIVATE busline_warnings)
target_link_options(busline_render INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)
