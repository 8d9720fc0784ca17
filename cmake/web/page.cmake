# The browser build's busline: busline.js and busline.wasm, with the game's data and the widgets' fonts
# packed into busline.data (mounted at /assets and at the fonts' own Debian path). The page
# (web/index.html) starts it with --assets /assets and keeps the saved store on IDBFS.
# Without threads it is busline-nothreads.js (.wasm, .data), which the page loads when it cannot use
# shared memory.
set_target_properties(busline PROPERTIES SUFFIX ".js")
if(BUSLINE_WEB_THREADS)
  target_link_options(busline PRIVATE -pthread -sPTHREAD_POOL_SIZE=4 -Wno-pthreads-mem-growth)
else()
  set_target_properties(busline PROPERTIES OUTPUT_NAME busline-nothreads)
  target_sources(busline PRIVATE ${PROJECT_SOURCE_DIR}/src/render/web/no_threads.cpp)
endif()
set(BUSLINE_FONTS /usr/share/fonts/truetype/dejavu)
target_link_options(busline PRIVATE
  -fexceptions
  -sINITIAL_MEMORY=268435456 -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall
  -sEXPORTED_FUNCTIONS=_main,_busline_back,_busline_draw_ms,_busline_frame_ms
  -sINVOKE_RUN=0
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/web/scenarios@/scenarios"
  "SHELL:--preload-file ${BUSLINE_FONTS}/DejaVuSans.ttf@${BUSLINE_FONTS}/DejaVuSans.ttf"
  "SHELL:--preload-file ${BUSLINE_FONTS}/DejaVuSans-Bold.ttf@${BUSLINE_FONTS}/DejaVuSans-Bold.ttf")
